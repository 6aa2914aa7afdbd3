// The program's string table: numbered texts (report and RTF templates, clipboard format names, messages)
// compiled in as resources. Every file ":/strings/*.xml" contributes entries:
//   <stringtable>
//     <string id="32000">#ID_NEEDFIRSTCOLUMN#</string>
//   </stringtable>
// The text is the element's content as it stands; write CR LF as &#13;&#10; (XML keeps character references
// but turns literal line ends into LF). Language keys between two "#" are expanded by
// TVQLanguages::GetResourceText, not here. A later entry with the same id replaces an earlier one.
#pragma once
#include <QString>

// The text of the string-table entry id; "" when there is none.
QString LoadResourceString(int id);
// Tests: adds or replaces an entry (after the resources were read).
void SetResourceStringForTest(int id, const QString& text);
