/*
 * Extends the basic about dialog with fixed text lines and two optional rows of file versions, and
 * runs it. execute creates the dialog, copies the settings into it and starts exec, which calls
 * the LoadVersions defined here through the base class. Rows begin hidden and appear only for a
 * file name that is set, and the name and version getters follow that state.
 */
#include "zrabtbox.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Hidden from the start, so a row without a file takes no space in the layout.
QLabel* rowLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->hide();
    return l;
}

bool isProgramFile(const QString& fileName)
{
    return QFileInfo(fileName).suffix().compare(QLatin1String("exe"), Qt::CaseInsensitive) == 0;
}

} // namespace

TZRAbout_Dlg::TZRAbout_Dlg(QWidget* parent) : TQMVAbout_Base_Dlg(parent)
{
    setObjectName(QStringLiteral("ZRAbout_Dlg"));
    for (const QString& line : {QStringLiteral("Gravelon earthwork take-off"), QStringLiteral("The Gravelon developers"),
                                QStringLiteral("Distributed with its source code")})
        fExtra->addWidget(new QLabel(line, this));
    auto* rows = new QGridLayout;
    lblP1 = rowLabel(this, "lblP1");
    lblV1 = rowLabel(this, "lblV1");
    lblP2 = rowLabel(this, "lblP2");
    lblV2 = rowLabel(this, "lblV2");
    rows->addWidget(lblP1, 0, 0);
    rows->addWidget(lblV1, 0, 1);
    rows->addWidget(lblP2, 1, 0);
    rows->addWidget(lblV2, 1, 1);
    rows->setColumnStretch(1, 1);
    fExtra->addLayout(rows);
    // As wide as it has always been; as high as its lines need.
    setMinimumWidth(349);
}

// isVisibleTo ignores whether the dialog itself is on screen, so these four also answer before it
// is shown; a hidden row gives an empty text.
QString TZRAbout_Dlg::File1Name() const { return lblP1->isVisibleTo(this) ? lblP1->text() : QString(); }
QString TZRAbout_Dlg::File1Version() const { return lblV1->isVisibleTo(this) ? lblV1->text() : QString(); }
QString TZRAbout_Dlg::File2Name() const { return lblP2->isVisibleTo(this) ? lblP2->text() : QString(); }
QString TZRAbout_Dlg::File2Version() const { return lblV2->isVisibleTo(this) ? lblV2->text() : QString(); }

// For "tool.xla" this gives "XLA Version:" by extension and "tool.xla Ver:" by name.
QString TZRAboutBox::RowCaption(const QString& fileName, bool byExtension)
{
    const QFileInfo info(fileName);
    if (byExtension)
        return info.suffix().toUpper() + QStringLiteral(" Version:");
    return info.fileName() + QStringLiteral(" Ver:");
}

void TZRAbout_Dlg::LoadVersions()
{
    // Set when the first row names a file that is not an exe; the program's row is then captioned
    // by file name too, so that both rows read alike.
    bool otherFile = false;
    if (!XLAName.isEmpty()) {
        if (isProgramFile(XLAName)) {
            lblP1->setText(TZRAboutBox::RowCaption(XLAName, true));
            // An exe is not opened here: its version is the text handed over in XLAVersion.
            lblV1->setText(XLAVersion);
        } else {
            otherFile = true;
            // GetVersionInfo1 is shared by both rows and by the base class, so each result has to
            // be read before the next file name is set.
            GetVersionInfo1->FileName = XLAName;
            GetVersionInfo1->Execute();
            lblP1->setText(TZRAboutBox::RowCaption(XLAName, false));
            lblV1->setText(GetVersionInfo1->FileVerNum());
        }
        lblP1->show();
        lblV1->show();
    }
    if (!ExeName.isEmpty()) {
        GetVersionInfo1->FileName = ExeName;
        GetVersionInfo1->Execute();
        lblV2->setText(GetVersionInfo1->FileVerNum());
        // A Linux program has no extension: it is named as a program file all the same.
        lblP2->setText(otherFile ? TZRAboutBox::RowCaption(ExeName, false) : QStringLiteral("EXE Version:"));
        lblP2->show();
        lblV2->show();
    }
    // The base fills the main version line, with the product version where the rows show the file
    // version.
    TQMVAbout_Base_Dlg::LoadVersions();
}

void TZRAbout_Dlg::resizeEvent(QResizeEvent* e)
{
    TQMVAbout_Base_Dlg::resizeEvent(e);
    const int w = OKButton->sizeHint().width();
    const int h = OKButton->sizeHint().height();
    // Puts the button's right edge 4 pixels left of the middle and its bottom 6 above the lower
    // edge. In a dialog of 349 by 200, a button of 80 by 24 lands at 90, 170.
    OKButton->setGeometry(width() / 2 - w - 4, height() - h - 6, w, h);
}

TZRAboutBox::TZRAboutBox(QObject* owner) : TQMVAboutBox_Base(owner) {}

int TZRAboutBox::execute()
{
    // An owner that is not a widget gives null here, and the dialog then has no parent.
    auto* parentWidget = qobject_cast<QWidget*>(parent());
    auto* dialog = new TZRAbout_Dlg(parentWidget);
    fDialog = dialog;
    // Frees the dialog on every way out, also when exec throws because a file is missing.
    // Otherwise it would live on until its parent is destroyed.
    const auto freeIt = qScopeGuard([this, dialog] {
        delete dialog;
        fDialog = nullptr;
    });
    // Works through fDialog, so it must follow the assignment above.
    setupDialog();
    // The base component has no such setting, so it is copied here, before LoadVersions reads it.
    dialog->XLAVersion = XLAVersion;
    return dialog->exec();
}
