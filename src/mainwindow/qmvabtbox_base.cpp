/*
 * Builds the basic about dialog and the component that holds its settings. The component's
 * setupDialog copies caption, font, file names, notice and logo into the dialog that fDialog
 * points to; the dialog's exec then loads the versions, fits its size and runs modally.
 * LoadVersions is virtual, so a derived dialog can fill further rows before the size is worked
 * out.
 */
#include "qmvabtbox_base.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// CustomizeWindowHint with only the title hint leaves the window without the usual title bar
// buttons.
TQMVAbout_Base_Dlg::TQMVAbout_Base_Dlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("QMVAbout_Base_Dlg"));
    setProperty("HelpContext", 612);
    GetVersionInfo1 = new TQMVGetVersionInfo(this);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlAbout"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    auto* grid = new QGridLayout(panel);
    ProgramIcon = new QLabel(panel);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    // A QLabel has no double-click signal, so the dialog watches the icon's events in eventFilter.
    ProgramIcon->installEventFilter(this);
    grid->addWidget(ProgramIcon, 0, 0, 2, 1, Qt::AlignTop);
    auto* caption = new QLabel(QStringLiteral("Version:"), panel);
    labelVersion = new QLabel(panel);
    labelVersion->setObjectName(QStringLiteral("labelVersion"));
    labelVersion->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* row = new QHBoxLayout;
    row->addWidget(caption);
    row->addWidget(labelVersion, 1);
    grid->addLayout(row, 0, 1);
    fExtra = new QVBoxLayout;
    grid->addLayout(fExtra, 1, 1);
    lblNotice = new QLabel(panel);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    lblNotice->setWordWrap(true);
    grid->addWidget(lblNotice, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    // Room for the OK button, which is placed by hand.
    layout->addSpacing(OKButton->sizeHint().height() + 4);
}

void TQMVAbout_Base_Dlg::LoadVersions()
{
    GetVersionInfo1->FileName = ExeName;
    GetVersionInfo1->Execute();
    labelVersion->setText(GetVersionInfo1->ProdVerNum());
}

// An exception from LoadVersions leaves before the dialog has been shown.
int TQMVAbout_Base_Dlg::exec()
{
    LoadVersions();
    // The rows just filled or shown decide the height: no empty panel below them.
    layout()->activate();
    const int w = std::max(minimumWidth(), minimumSizeHint().width());
    // The notice wraps, so the height needed depends on the width chosen. heightForWidth gives -1
    // when the layout has no such dependence, and the size hint is used then.
    const int h = heightForWidth(w);
    resize(w, h > 0 ? h : sizeHint().height());
    return QDialog::exec();
}

bool TQMVAbout_Base_Dlg::eventFilter(QObject* watched, QEvent* e)
{
    // The event is passed on after the handler has run, so the double click is not swallowed.
    if (watched == ProgramIcon && e->type() == QEvent::MouseButtonDblClick && OnDoubleClick)
        OnDoubleClick(this);
    return QDialog::eventFilter(watched, e);
}

// Q_INIT_RESOURCE cannot be used inside a namespace, hence this function at global level.
static void initLogoResource() { Q_INIT_RESOURCE(mainwindow); }

TQMVAboutBox_Base::TQMVAboutBox_Base(QObject* owner) : QObject(owner)
{
    // The logo lives in a static library's resources.
    initLogoResource();
}

QString TQMVAboutBox_Base::NoticePrefix() { return QStringLiteral("Notice: "); }

// The font is kept as well, so a dialog opened later gets it through setupDialog.
void TQMVAboutBox_Base::SetFont(const QFont& font)
{
    fFont = font;
    if (fDialog)
        fDialog->setFont(font);
}

// Needs fDialog to be set and must run before exec, because LoadVersions reads the ExeName copied
// here.
void TQMVAboutBox_Base::setupDialog()
{
    if (!fDialog)
        return;
    fDialog->setWindowTitle(Caption);
    // Without a font set on the component the dialog keeps its own.
    if (fFont)
        fDialog->setFont(*fFont);
    fDialog->OnDoubleClick = OnDoubleClick;
    fDialog->ExeName = ExeName;
    fDialog->XLAName = XLAName;
    fDialog->lblNotice->setText(NoticePrefix() + Notice);
    const QPixmap logo(QStringLiteral(":/APPLOGO"));
    fDialog->ProgramIcon->setPixmap(logo);
    // A logo that cannot be loaded shrinks the icon to nothing instead of leaving a gap.
    fDialog->ProgramIcon->setFixedSize(logo.isNull() ? QSize(0, 0) : logo.size());
}
