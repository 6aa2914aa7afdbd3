// Filling widgets from a device catalogue.
#include "devicedb/ui/Devicedbcombo.h"

#include "devicedb/Brivolaitem.h"
#include "devicedb/Devicedbhierarchy.h"

#include <QComboBox>

// Appends catalogue names or an element's size names to a combo box; with a null box the names
// aren't even fetched.
void FillComboBox(QComboBox* box, const DeviceDBHierarchy& catalogue, bool all) {
    if (box) box->addItems(catalogue.ComboBoxNames(all));
}

void FillSizeNames(QComboBox* box, const BrivolaDBItem& item) {
    if (box) box->addItems(item.SizeNames());
}
