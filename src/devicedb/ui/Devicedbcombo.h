// Filling widgets from a device catalogue.
#pragma once

class QComboBox;
class DeviceDBHierarchy;

// Adds the catalogue's names to the box: all of them, or with all false and a selection made only the
// selected ones, in catalogue order.
void FillComboBox(QComboBox* box, const DeviceDBHierarchy& catalogue, bool all);
