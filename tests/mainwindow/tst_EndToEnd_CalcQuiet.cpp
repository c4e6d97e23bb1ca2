// What the window tells of a calculation: each change a widget or view
// hears is one a screen reader is told, and asks about. Calculate walks
// every square and node; the window's controls and views hear of it the
// same few times whatever the grid.

#include "EndToEndFixture.h"
#include "SyntheticDocument.h"

#include "mainwindow/CalculationsPage.h"

#include <QAbstractItemView>
#include <QToolButton>

using namespace endtoend;

namespace {

// Counts what the window's widgets and item views hear while it lives:
// widgets shown, hidden, turned on or off, and the changes of the views'
// rows and cells. The busy window's status line is left out: it shows at
// most twenty times a second, by design, and so grows with the time taken.
class Told : public QObject {
public:
    explicit Told(QWidget& window) : fWindow(window)
    {
        qApp->installEventFilter(this);
        for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
            QAbstractItemModel* m = view->model();
            if (!m)
                continue;
            const auto count = [this] { ++changes; };
            connect(m, &QAbstractItemModel::dataChanged, this, count);
            connect(m, &QAbstractItemModel::headerDataChanged, this, count);
            connect(m, &QAbstractItemModel::rowsInserted, this, count);
            connect(m, &QAbstractItemModel::rowsRemoved, this, count);
            connect(m, &QAbstractItemModel::modelReset, this, count);
            connect(m, &QAbstractItemModel::layoutChanged, this, count);
        }
    }
    int changes = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const auto t = e->type();
        if ((t == QEvent::Show || t == QEvent::Hide || t == QEvent::EnabledChange) && o->isWidgetType() &&
            static_cast<QWidget*>(o)->window() == &fWindow)
            ++changes;
        return false;
    }

private:
    QWidget& fWindow;
};

} // namespace

class tst_EndToEnd_CalcQuiet : public EndToEndFixture {
    Q_OBJECT

    // Calculate pressed on the Calculations page of a synthetic site with
    // squares of `gridSize` feet: how many changes the window heard.
    int toldOfCalculate(const synthetic::Size& site, std::int32_t gridSize)
    {
        const QString path = dir.filePath(QStringLiteral("site-%1-%2.ewd").arg(site.Areas).arg(gridSize));
        synthetic::SaveProject(path.toStdString(), site, gridSize, 1, false);
        TfrmEarthMain w;
        shownOn(w, path);
        QTest::mouseClick(w.rgTask()->Buttons().at(tpCalculations), Qt::LeftButton);
        auto* calculate = w.CalculationsPage()->findChild<QToolButton*>(QStringLiteral("btnCalculate"));
        if (!calculate || !calculate->isVisible() || !calculate->isEnabled())
            return -1;
        QCoreApplication::processEvents();
        Told told(w);
        QTest::mouseClick(calculate, Qt::LeftButton);
        QCoreApplication::processEvents();
        const int changes = told.changes;
        return w.GetCalculated() ? changes : -1;
    }

private slots:
    void init() { answerByFake(); }
    void cleanup() { gv::setUserInterface(nullptr); }

    // Twice the objects on sixteen times the squares: the same changes told.
    void aLargerSiteIsToldNoMoreOften()
    {
        const int coarse = toldOfCalculate(synthetic::Size{160, 120, 800, 8, 40, 3}, 20);
        const int fine = toldOfCalculate(synthetic::Size{160, 120, 1600, 16, 80, 6}, 5);
        QVERIFY2(coarse > 0 && fine > 0, "the site was not calculated");
        QVERIFY2(fine <= coarse, qPrintable(QStringLiteral("%1 changes told on squares of 20 ft, %2 on squares of 5 ft")
                                                .arg(coarse)
                                                .arg(fine)));
    }
};

QTEST_MAIN(tst_EndToEnd_CalcQuiet)
#include "tst_EndToEnd_CalcQuiet.moc"
