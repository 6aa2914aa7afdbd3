// Filling widgets from a device catalogue.
#pragma once

class QComboBox;
class BrivolaDBItem;
class DeviceDBHierarchy;

// Adds the catalogue's names to the box: all of them, or with all false and a selection made only the
// selected ones, in catalogue order.
void FillComboBox(QComboBox* box, const DeviceDBHierarchy& catalogue, bool all);
// Appends the size names of the element's kind to the box's items, in list order (the items already there stay).
void FillSizeNames(QComboBox* box, const BrivolaDBItem& item);
