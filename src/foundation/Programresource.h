// The program's own resources: files compiled in under ":/<type>/<name>.<ext>", where <type> is the
// resource type in lower case ("xmltitle", "xml", "rtfheader", "title"). A resource is found by type and
// name without regard to letter case, and whatever its file extension ("SectionItemsTitle" finds
// ":/xmltitle/sectionitemstitle.xml").
#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

std::optional<QByteArray> FindProgramResource(const QString& type, const QString& name);
