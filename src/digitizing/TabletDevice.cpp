/*
 * Keeps the user's choice of digitizer in the settings file and passes it to the driver through an
 * environment variable of this process. ChooseDevice changes both, while ApplyDeviceChoice copies
 * the stored value at start. An empty device string means that no choice was made. The list of
 * connected devices comes from a separate scan.
 */
#include "digitizing/TabletDevice.h"

#include "platform/core/IniFile.h"
#include "platform/wintab/evdev_devices.h"

#include <QtGlobal>

namespace gv::tablet {

namespace {
const char* const section = "Digitizer";
const char* const key = "Device";
const char* const variable = "HOLLENBRAK_EVDEV_DEVICE";
} // namespace

QString ChosenDevice(const QString& iniFile)
{
    if (iniFile.isEmpty())
        return {};
    try {
        return QString::fromStdString(gv::IniFile::open(iniFile.toStdString())->ReadString(section, key, ""));
    } catch (const std::exception&) {
        // Settings that cannot be read count as no choice.
        return {};
    }
}

void ChooseDevice(const QString& iniFile, const QString& device)
{
    // Written first and without a catch: if storing fails, the exception leaves the variable as it
    // was. Without a settings file the choice lasts as long as the process.
    if (!iniFile.isEmpty())
        gv::IniFile::open(iniFile.toStdString())->WriteString(section, key, device.toStdString());
    if (device.isEmpty())
        qunsetenv(variable);
    else
        qputenv(variable, device.toLocal8Bit());
}

void ApplyDeviceChoice(const QString& iniFile)
{
    const QString device = ChosenDevice(iniFile);
    if (!device.isEmpty())
        qputenv(variable, device.toLocal8Bit());
}

std::vector<DeviceEntry> ConnectedDigitizers(QString* problem)
{
    const wtevdev::ScanResult found = wtevdev::Scan("/dev/input");
    // Assigned on each call, so an earlier message does not linger.
    if (problem)
        *problem = QString::fromStdString(found.refused);
    std::vector<DeviceEntry> entries;
    for (const wtevdev::Candidate& c : found.tablets) {
        DeviceEntry e;
        e.path = QString::fromStdString(c.path);
        e.caption = QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(c.device.name), e.path);
        // One reported axis is enough; 0 and 100 are shown as 100.
        if (c.device.xResolution > 0 || c.device.yResolution > 0)
            e.details = QStringLiteral("Reports %1 lines per millimetre.")
                            .arg(std::max(c.device.xResolution, c.device.yResolution));
        else
            e.details = QStringLiteral(
                "Does not report its resolution: 1000 lines per inch are assumed (HOLLENBRAK_EVDEV_RESOLUTION "
                "names another). Digitize the scale so that lengths come out true.");
        e.automatic = !c.drivesCursor;
        if (c.drivesCursor)
            e.details += QStringLiteral(" It moves the desktop pointer, so it is taken only when chosen here.");
        entries.push_back(e);
    }
    return entries;
}

} // namespace gv::tablet
