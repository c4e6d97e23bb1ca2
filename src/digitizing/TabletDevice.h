#pragma once

// Which input device serves as the digitizer: the user's choice in the
// digitizer setup, kept in the settings file and handed to the tablet
// driver, which takes it up the next time it looks for its device (within
// seconds, and never while digitizing).

#include <QString>

#include <vector>

namespace gv::tablet {

// "" when the driver is to take the best digitizer it finds.
QString ChosenDevice(const QString& iniFile);
// Stores the choice and hands it to the driver.
void ChooseDevice(const QString& iniFile, const QString& device);
// Hands the stored choice to the driver; at start, before the tablet server
// loads it. Without a stored choice the driver's own setting stands.
void ApplyDeviceChoice(const QString& iniFile);

struct DeviceEntry {
    QString path;    // the device file
    QString caption; // its name and file, as listed
    QString details; // what it reports about its resolution
    bool automatic = true; // taken unasked; false for a device that moves the desktop pointer
};

// The digitizers connected now, best first. problem says why a device could
// not be read, when one could not.
std::vector<DeviceEntry> ConnectedDigitizers(QString* problem);

} // namespace gv::tablet
