#include "frmEarth_Main.h"
#include "gravelon_version.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Gravelon"));
    QApplication::setOrganizationName(QStringLiteral("Hollenbrak"));
    QApplication::setApplicationVersion(QStringLiteral(GRAVELON_VERSION_STRING));

    TfrmEarthMain window;
    window.show();
    return app.exec();
}
