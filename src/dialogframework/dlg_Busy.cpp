#include "dialogframework/dlg_Busy.h"

#include "dialogframework/dlg_Base.h"
#include "platform/core/Abort.h"
#include "platform/core/FailureText.h"
#include "platform/core/IUserInterface.h"
#include "platform/ui/UiServices.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

constexpr int kFormWidth = 396;
constexpr int kFormHeight = 225; // with the cancel panel

QPixmap hourGlass()
{
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(0xF0, 0xE0, 0xB0));
    QPainterPath glass;
    glass.moveTo(16, 6);
    glass.lineTo(48, 6);
    glass.lineTo(34, 32);
    glass.lineTo(48, 58);
    glass.lineTo(16, 58);
    glass.lineTo(30, 32);
    glass.closeSubpath();
    p.drawPath(glass);
    p.setBrush(QColor(0xC0, 0x90, 0x40));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(22, 56), QPointF(42, 56), QPointF(32, 44)}));
    p.setPen(QPen(Qt::black, 4));
    p.drawLine(12, 4, 52, 4);
    p.drawLine(12, 60, 52, 60);
    return pm;
}

QWidget* mainWindow(QWidget* preferred)
{
    if (preferred)
        return preferred->window();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible())
            return w;
    return nullptr;
}

// The bar is filled flat, navy on the button face. The style's own bar
// blends translucent, antialiased shades at every repaint; the raster engine
// hands each such blend to its worker threads and waits for them, many times
// a second while a calculation runs.
class TBusyGauge : public QProgressBar {
public:
    using QProgressBar::QProgressBar;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = rect();
        p.fillRect(r, palette().color(QPalette::Button));
        const qint64 range = qint64(maximum()) - minimum();
        if (range <= 0)
            return;
        const qint64 done = std::clamp<qint64>(qint64(value()) - minimum(), 0, range);
        const int width = static_cast<int>(done * r.width() / range);
        if (width > 0)
            p.fillRect(QRect(r.left(), r.top(), width, r.height()), palette().color(QPalette::Highlight));
    }
};

// Eats the blocked and unblocked events of the widget it watches, which
// then passes them on to none of its children either.
class TUntold : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked;
    }
};

// Holds the status line and gives it all its room. A new status changes
// the line's size hints, which would lay out the whole window again at every
// update; the area has none to change.
class TStatusArea : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        for (QObject* o : children())
            if (o->isWidgetType())
                static_cast<QWidget*>(o)->setGeometry(rect());
    }
};

} // namespace

// ------------------------------------------------------------------ TdlgBusy

TdlgBusy::TdlgBusy(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("dlgBusy"));
    setCaption(QStringLiteral("Calculating"));
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(0);

    auto* panel3 = new QFrame(this);
    panel3->setFrameShape(QFrame::Panel);
    panel3->setFrameShadow(QFrame::Sunken);
    auto* inner = new QVBoxLayout(panel3);
    inner->setContentsMargins(10, 10, 10, 10);
    inner->setSpacing(0);

    auto* panel4 = new QWidget(panel3);
    panel4->setFixedHeight(82);
    auto* top = new QHBoxLayout(panel4);
    top->setContentsMargins(9, 6, 0, 0);
    auto* image = new QLabel(panel4);
    image->setObjectName(QStringLiteral("ImageHourGlass"));
    image->setPixmap(hourGlass());
    image->setFixedSize(64, 64);
    Label1 = new QLabel(QStringLiteral("Please wait."), panel4);
    Label1->setAlignment(Qt::AlignCenter);
    top->addWidget(image, 0, Qt::AlignTop);
    top->addWidget(Label1, 1);
    inner->addWidget(panel4);

    auto* statusArea = new TStatusArea(panel3);
    statusArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    Label3 = new QLabel(statusArea);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setWordWrap(true);
    inner->addWidget(statusArea, 1);

    auto* gaugePanel = new QFrame(panel3);
    gaugePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1 = gaugePanel;
    Panel1->setFixedHeight(17);
    auto* gaugeLayout = new QHBoxLayout(Panel1);
    gaugeLayout->setContentsMargins(0, 0, 0, 0);
    Gauge1 = new TBusyGauge(Panel1);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setTextVisible(false);
    Gauge1->setRange(0, 1);
    Gauge1->setValue(0);
    QPalette pal = Gauge1->palette();
    pal.setColor(QPalette::Highlight, QColor(0, 0, 0x80));
    Gauge1->setPalette(pal);
    gaugeLayout->addWidget(Gauge1);
    Panel1->hide();
    inner->addWidget(Panel1);
    outer->addWidget(panel3, 1);

    Panel2 = new QWidget(this);
    Panel2->setFixedHeight(kCancelPanelHeight);
    auto* bottom = new QHBoxLayout(Panel2);
    bottom->setContentsMargins(0, 4, 0, 4);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), Panel2);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setFixedSize(81, 41);
    btnCancel->setAutoDefault(false);
    lblCancel = new QLabel(QStringLiteral("Cancelling. Please be patient."), Panel2);
    lblCancel->setObjectName(QStringLiteral("lblCancel"));
    lblCancel->setWordWrap(true);
    lblCancel->setFixedSize(115, 32);
    lblCancel->setStyleSheet(QStringLiteral("color: red;"));
    lblCancel->hide();
    bottom->addStretch();
    bottom->addWidget(btnCancel);
    bottom->addWidget(lblCancel);
    bottom->addStretch();
    outer->addWidget(Panel2);
    connect(btnCancel, &QPushButton::clicked, this, &TdlgBusy::btnCancelClick);

    fBlockedUntold = new TUntold(this);

    fShowLater = new QTimer(this);
    fShowLater->setSingleShot(true);
    fShowLater->setInterval(50);
    connect(fShowLater, &QTimer::timeout, this, [this] { showNow(); });

    setFixedSize(kFormWidth, kFormHeight);
}

TdlgBusy::~TdlgBusy() = default;

void TdlgBusy::letEventsRun()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TdlgBusy::setCancelVisible(bool v)
{
    if (v != fCancelVisible) {
        fCancelVisible = v;
        Panel2->setVisible(v);
        const int h = height() + (v ? kCancelPanelHeight : -kCancelPanelHeight);
        setFixedSize(width(), h);
    }
    lblCancel->hide();
    btnCancel->show();
}

void TdlgBusy::showNow()
{
    fShowLater->stop();
    if (windowTitle() != fCaption)
        setWindowTitle(fCaption);
    if (Label3->text() != status())
        Label3->setText(status());
    if (Panel1->isHidden() == fProgressShown)
        Panel1->setVisible(fProgressShown);
    // A zero range would make the bar an endless "busy" animation.
    const int max = std::max(fProgressMax, 1);
    const int v = std::clamp(fProgress, 0, max);
    if (Gauge1->minimum() == 0 && Gauge1->maximum() == max && Gauge1->value() == v)
        return;
    // The bar would repaint itself at once, apart from the rest of the
    // window: it is painted with the rest once events run.
    Gauge1->setUpdatesEnabled(false);
    Gauge1->setRange(0, max);
    Gauge1->setValue(v);
    Gauge1->setUpdatesEnabled(true);
}

void TdlgBusy::showLatest()
{
    // Not on screen: nothing to paint, and the caller's events wait for it.
    if (!fExecuting) {
        showNow();
        return;
    }
    if (!fThrottle.due()) {
        if (!fShowLater->isActive())
            fShowLater->start();
        return;
    }
    showNow();
    letEventsRun();
}

void TdlgBusy::setProgress(int v)
{
    if (v == fProgress)
        return;
    fProgress = v;
    if (!fUseTimer) {
        showLatest();
        return;
    }
    showNow();
    letEventsRun();
    QEventLoop wait;
    QTimer::singleShot(500, &wait, &QEventLoop::quit);
    wait.exec();
}

void TdlgBusy::setProgressMax(int v)
{
    if (v == fProgressMax)
        return;
    fProgressMax = v;
    // The bar repaints at once when its range changes: while the operation
    // runs, only as often as the rest of the window.
    if (fExecuting)
        showLatest();
    else
        showNow();
}

void TdlgBusy::report(const std::string& status, int position, int max, bool showProgress)
{
    if (fUseTimer) {
        // each position shown for its time
        setProgressMax(max);
        setProgressVisible(showProgress);
        setStatusMessage(status);
        setProgress(position);
        return;
    }
    fProgressMax = max;
    fProgressShown = showProgress;
    fStatusUtf8 = status;
    fStatusPending = true;
    fProgress = position;
    showLatest();
}

bool TdlgBusy::ProgressVisible() const
{
    return fProgressShown;
}

void TdlgBusy::setProgressVisible(bool v)
{
    // While the operation runs, the bar comes and goes with the rest of the
    // window's updates: steps that show and hide it many times a second
    // would lay out the window and tell a screen reader each time.
    fProgressShown = v;
    if (!fExecuting)
        showNow();
    else if (!fShowLater->isActive())
        fShowLater->start();
}

const QString& TdlgBusy::status() const
{
    if (fStatusPending) {
        fStatus = QString::fromStdString(fStatusUtf8);
        fStatusPending = false;
    }
    return fStatus;
}

QString TdlgBusy::StatusMessage() const
{
    return status();
}

void TdlgBusy::setStatusMessage(const QString& text)
{
    fStatus = text;
    fStatusPending = false;
    showLatest();
}

void TdlgBusy::setStatusMessage(const std::string& utf8)
{
    fStatusUtf8 = utf8;
    fStatusPending = true;
    showLatest();
}

void TdlgBusy::setCaption(const QString& caption)
{
    fCaption = caption;
    // A new title is told to a screen reader as well as drawn.
    if (fExecuting)
        showLatest();
    else
        setWindowTitle(caption);
}

void TdlgBusy::setStayOnTop(bool v)
{
    if (v == bool(windowFlags() & Qt::WindowStaysOnTopHint))
        return;
    setWindowFlag(Qt::WindowStaysOnTopHint, v);
}

void TdlgBusy::Initialize()
{
    QRect area;
    QWidget* main = fScreenCenter ? nullptr : mainWindow(parentWidget());
    if (main)
        area = main->frameGeometry();
    else if (const QScreen* s = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
        area = s->geometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    fExecuting = false;
    fStarted = false;
    fAwaitingExpose = false;
    fCancelPressed = false;
    fFailure.clear();
    fStatus.clear();
    fStatusPending = false;
    Label3->clear();
    fThrottle.reset();
}

// A hidden page is told nothing, as it cannot be used until the window
// closes anyway: of the main window's widgets (well over a thousand) only a
// few dozen are shown.
void TdlgBusy::tellOnlyShownPartsOfBlockedWindows()
{
    tellAllPartsAgain();
    const auto untold = [this](QWidget* w) {
        w->installEventFilter(fBlockedUntold);
        fUntold.append(w);
    };
    const std::function<void(QWidget*)> shownParts = [&](QWidget* parent) {
        for (QObject* o : parent->children()) {
            if (!o->isWidgetType())
                continue;
            auto* w = static_cast<QWidget*>(o);
            if (w == this || w->isWindow())
                continue; // told as windows of their own
            if (w->isHidden())
                untold(w);
            else
                shownParts(w);
        }
    };
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == this || !top->windowHandle())
            continue; // without a window of its own it is never told
        if (top->isHidden())
            untold(top);
        else
            shownParts(top);
    }
}

void TdlgBusy::tellAllPartsAgain()
{
    for (const QPointer<QWidget>& w : std::as_const(fUntold))
        if (w)
            w->removeEventFilter(fBlockedUntold);
    fUntold.clear();
}

void TdlgBusy::hideEvent(QHideEvent* event)
{
    // The windows were unblocked as this one hid, just before.
    tellAllPartsAgain();
    QDialog::hideEvent(event);
}

void TdlgBusy::showEvent(QShowEvent* event)
{
    // Sent before the window shows, and so before it blocks the others.
    tellOnlyShownPartsOfBlockedWindows();
    QDialog::showEvent(event);
    lblCancel->setVisible(fCancelPressed && fCancelVisible);
    // The operation begins only once the window is on screen.
    if (!fStarted && !fExecuting) {
        fStarted = true;
        fAwaitingExpose = true;
        if (QWindow* w = windowHandle())
            w->installEventFilter(this);
        QMetaObject::invokeMethod(this, &TdlgBusy::startWhenExposed, Qt::QueuedConnection);
        QTimer::singleShot(250, this, [this] {
            if (fAwaitingExpose) {
                fAwaitingExpose = false;
                startOperation();
            }
        });
    }
}

// The server exposes the window a moment after the show, and the window
// paints then. The operation holds the thread until its first status, so
// starting before that left an empty frame on screen.
void TdlgBusy::startWhenExposed()
{
    const QWindow* w = windowHandle();
    if (!fAwaitingExpose || (w && !w->isExposed()))
        return;
    fAwaitingExpose = false;
    startOperation();
}

bool TdlgBusy::eventFilter(QObject* watched, QEvent* event)
{
    if (fAwaitingExpose && event->type() == QEvent::Expose && watched == windowHandle())
        QMetaObject::invokeMethod(this, &TdlgBusy::startWhenExposed, Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}

void TdlgBusy::startOperation()
{
    if (!fOperation || fExecuting) {
        finish(mrAbort);
        return;
    }
    fExecuting = true;
    // The window has just painted its first status: that counts as an
    // update, so the operation's first report waits a full gap as well.
    fThrottle.wait();
    int result = mrOk;
    try {
        fOperation();
    } catch (const gv::Abort&) {
        // Stopped on purpose, the user told already if need be.
        fCancelPressed = true;
        result = mrAbort;
    } catch (const std::exception& e) {
        fCancelPressed = true;
        fFailure = QString::fromStdString(gv::failureText(e));
        result = mrAbort;
    } catch (...) {
        fCancelPressed = true;
        fFailure = QStringLiteral("Unknown error.");
        result = mrAbort;
    }
    fExecuting = false;
    finish(result);
}

void TdlgBusy::finish(int result)
{
    // A status still waiting for its turn would be written into the closed
    // window, and told to a screen reader, after the run.
    fShowLater->stop();
    const bool hadKeys = isActiveWindow();
    done(result);
    // Without a window manager nobody makes the window below active again,
    // and the user's keys (Ctrl+O, Ctrl+N) would reach no window at all.
    QWidget* below = parentWidget() ? parentWidget()->window() : nullptr;
    if (hadKeys && below && below->isVisible() && !QApplication::activeWindow())
        below->activateWindow();
}

void TdlgBusy::btnCancelClick()
{
    fCancelPressed = true;
    btnCancel->hide();
    lblCancel->show();
    letEventsRun();
}

void TdlgBusy::reject()
{
    // Esc presses Cancel when there is one; the window itself only closes
    // when the operation ends.
    if (fCancelVisible && btnCancel->isVisible() && btnCancel->isEnabled())
        btnCancelClick();
}

void TdlgBusy::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

// --------------------------------------------------------------- TBusyDialog

TBusyDialog::TBusyDialog(QObject* owner, gv::IUserInterface* ui) : QObject(owner), fUi(ui)
{
    QWidget* parentWidget = nullptr;
    for (QObject* o = owner; o && !parentWidget; o = o->parent())
        if (auto* w = qobject_cast<QWidget*>(o))
            parentWidget = w->window();
    fDialog = new TdlgBusy(parentWidget);
}

TBusyDialog::~TBusyDialog()
{
    delete fDialog.data();
}

void TBusyDialog::setCaption(const std::string& caption)
{
    fDialogCaption = QString::fromStdString(caption);
    if (fDialog)
        fDialog->setCaption(fDialogCaption);
}

std::string TBusyDialog::caption() const
{
    return fDialogCaption.toStdString();
}

void TBusyDialog::setStatusMessage(const std::string& text)
{
    if (fDialog)
        fDialog->setStatusMessage(text);
}

std::string TBusyDialog::statusMessage() const
{
    return fDialog ? fDialog->StatusMessage().toStdString() : std::string();
}

void TBusyDialog::setProgressMax(int value)
{
    fProgressMax = value;
    if (fDialog)
        fDialog->setProgressMax(value);
}

int TBusyDialog::progressMax() const
{
    return fDialog ? fDialog->ProgressMax() : fProgressMax;
}

void TBusyDialog::setProgress(int value)
{
    fProgress = value;
    if (fDialog)
        fDialog->setProgress(value);
}

int TBusyDialog::progress() const
{
    return fDialog ? fDialog->Progress() : fProgress;
}

void TBusyDialog::setProgressVisible(bool visible)
{
    fProgressVisible = visible;
    if (fDialog)
        fDialog->setProgressVisible(visible);
}

void TBusyDialog::report(const std::string& status, int position, int max, bool showProgress)
{
    fProgressMax = max;
    fProgress = position;
    fProgressVisible = showProgress;
    if (fDialog)
        fDialog->report(status, position, max, showProgress);
}

bool TBusyDialog::progressVisible() const
{
    return fDialog ? fDialog->ProgressVisible() : fProgressVisible;
}

void TBusyDialog::setCancelVisible(bool visible)
{
    fCancelVisible = visible;
    if (fDialog)
        fDialog->setCancelVisible(visible);
}

bool TBusyDialog::cancelVisible() const
{
    return fDialog ? fDialog->CancelVisible() : fCancelVisible;
}

bool TBusyDialog::cancelled() const
{
    return fDialog && fDialog->CancelPressed();
}

void TBusyDialog::setCancelled(bool value)
{
    if (fDialog)
        fDialog->setCancelPressed(value);
}

void TBusyDialog::setScreenCenter(bool v)
{
    fScreenCenter = v;
    if (fDialog)
        fDialog->setScreenCenter(v);
}

bool TBusyDialog::executing() const
{
    return fDialog && (fDialog->Executing() || fDialog->isVisible());
}

void TBusyDialog::closeDialog()
{
    // The window closes when the operation returns.
}

bool TBusyDialog::execute(std::function<void()> operation)
{
    if (!operation)
        throw eNoExecuteException();
    if (executing())
        return false; // one run at a time
    if (!fDialog)
        fDialog = new TdlgBusy;
    fDialog->setScreenCenter(fScreenCenter);
    fDialog->setCaption(fDialogCaption);
    fDialog->setOperation(std::move(operation));
    fDialog->setProgressMax(fProgressMax);
    fDialog->setProgress(fProgress);
    fDialog->setProgressVisible(fProgressVisible);
    fDialog->setStayOnTop(fStayOnTop);
    fDialog->setCancelVisible(fCancelVisible);
    fDialog->setUseTimer(fUseTimer);
    fDialog->Initialize(); // centred at its final size
    fDialog->exec();
    fDialog->setOperation(nullptr);
    const QString failure = fDialog->failure();
    if (!failure.isEmpty())
        (fUi ? *fUi : gv::userInterface()).showException(failure.toStdString());
    return true;
}

void TBusyDialog::prepareWindow()
{
    if (!fDialog || fDialog->isVisible())
        return;
    // Made where a run places it: a window moved after it is made waits on
    // the display server for its frame at the run.
    fDialog->setScreenCenter(fScreenCenter);
    fDialog->Initialize();
    fDialog->winId();
    // Its image too, written once: the memory of a new image is slow to
    // write the first time, and the first run would paint into it.
    if (QBackingStore* store = fDialog->backingStore()) {
        const QRect all(QPoint(0, 0), fDialog->size());
        store->resize(all.size());
        store->beginPaint(all);
        if (QPaintDevice* device = store->paintDevice()) {
            QPainter p(device);
            p.fillRect(all, fDialog->palette().window());
        }
        store->endPaint();
    }
}

void TBusyDialog::Execute()
{
    if (!OnExecute)
        throw eNoExecuteException();
    auto handler = OnExecute.handler();
    execute([this, handler] { handler(fDialog.data()); });
}
