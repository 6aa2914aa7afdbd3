// The import of device XML sources (see Devicedbimport.h).
#include "devicedb/Devicedbimport.h"

#include "devicedb/Devicedbitem.h"
#include "devicedb/Devicedbtext.h"
#include "devicedb/Devicedbxml.h"
#include "devicedb/Mydevicedb.h"
#include "platform/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr qint64 kMaxSourceSize = 64 * 1024 * 1024;

// The name under which two mentions of one file compare equal.
QString Identity(const QString& file) {
    const QFileInfo info(file);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The folder of a file with its trailing separator, as the include texts are joined to it.
QString FolderOf(const QString& file) {
    const QString folder = QFileInfo(file).path();
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// The store the item classes write into is the program's one; an import into another store points it
// there for as long as it runs.
class StoreInForce {
public:
    explicit StoreInForce(TDeviceDataModuleForm& store) : previous_(DeviceStore) { DeviceStore = &store; }
    ~StoreInForce() { DeviceStore = previous_; }
    StoreInForce(const StoreInForce&) = delete;
    StoreInForce& operator=(const StoreInForce&) = delete;

private:
    TDeviceDataModuleForm* previous_;
};
}  // namespace

TDeviceImport::TDeviceImport(TDeviceDataModuleForm& store, DeviceOverwriteQuestion ask,
                             std::function<void(const QString&)> warn)
    : store_(store), ask_(std::move(ask)), warn_(std::move(warn)) {}

void TDeviceImport::AddFile(const QString& fileName) { sources_.push_back({fileName, -1}); }

QStringList TDeviceImport::Files() const {
    QStringList files;
    for (const Source& s : sources_) files << s.File;
    return files;
}

void TDeviceImport::Warn(const QString& text) {
    report_.Problems << text;
    if (warn_) warn_(text);
}

const TDeviceImportReport& TDeviceImport::Run() {
    const StoreInForce inForce(store_);
    TDeviceDBWriteSession session(store_);
    // The list grows while it is worked through: index, not iterator.
    for (size_t i = 0; i < sources_.size(); ++i) ReadFile(static_cast<int>(i));
    return report_;
}

void TDeviceImport::ReadFile(int index) {
    const QString file = sources_[size_t(index)].File;
    QFile f(file);
    // An include may name any path: only a regular file of sensible size is read (never a device or a pipe).
    const QFileInfo info(file);
    if (!info.isFile() || info.size() > kMaxSourceSize || !f.open(QIODevice::ReadOnly)) {
        // text keys: IDS_XMLPARSERERROR+15
        Warn(DeviceDBText(QStringLiteral("IDS_XMLPARSERERROR+15"), QStringLiteral("The XML source cannot be read: ")) +
             file);
        return;
    }
    const QByteArray document = f.readAll();
    f.close();
    Scan(document, file, index);
}

void TDeviceImport::ReadDocument(const QByteArray& document, const QString& sourceName) {
    const StoreInForce inForce(store_);
    TDeviceDBWriteSession session(store_);
    Scan(document, sourceName, -1);
}

void TDeviceImport::Scan(const QByteArray& document, const QString& file, int index) {
    ++report_.Files;
    TDeviceXmlParser parser(document);
    for (;;) {
        try {
            if (!parser.Next()) return;
        } catch (const Exception& e) {
            // A malformed document: what follows the fault cannot be read, so the file ends here.
            Warn(DeviceDBText(QStringLiteral("IDS_XMLPARSERERROR+15"), QStringLiteral("The XML source cannot be read: ")) +
                 file + QStringLiteral("\r\n") + e.Message());
            return;
        }
        if (!parser.IsStartTag()) continue;
        const QString element = parser.Name();
        try {
            if (index >= 0 && element == QLatin1String("DBReset")) {
                store_.ResetDatabase();
            } else if (index >= 0 && element == QLatin1String("DBInclude")) {
                ReadIncludeList(parser, index);
            } else if (std::unique_ptr<DeviceDBItem> item = CreateDeviceItemForElement(parser)) {
                if (item->ReadXML(parser)) {
                    ++report_.Read;
                    if (StoreLoadedItem(*item))
                        ++report_.Stored;
                    else
                        ++report_.Skipped;
                }
            }
        } catch (const Exception& e) {
            if (parser.HasError()) {
                Warn(DeviceDBText(QStringLiteral("IDS_XMLPARSERERROR+15"),
                                  QStringLiteral("The XML source cannot be read: ")) +
                     file + QStringLiteral("\r\n") + e.Message());
                ++report_.Failed;
                return;
            }
            ++report_.Failed;
            // text keys: IDS_XMLPARSERERROR+9
            QString text = DeviceDBText(QStringLiteral("IDS_XMLPARSERERROR+9"), QStringLiteral("Error in the XML source: "));
            if (!e.Message().isEmpty()) text += e.Message() + QStringLiteral("\r\n");
            text += file + QStringLiteral(" (") + QString::number(parser.LineNumber()) + QStringLiteral("): <") +
                    parser.Name() + QStringLiteral("> ") + parser.Text();
            Warn(text);
        }
    }
}

void TDeviceImport::ReadIncludeList(TDeviceXmlParser& parser, int current) {
    const QString folder = FolderOf(sources_[size_t(current)].File);
    while (parser.Next()) {
        if (parser.IsEndTag(QStringLiteral("DBInclude"))) return;
        if (!parser.IsContent() || parser.Name() != QLatin1String("DBInclude")) continue;
        QString text = parser.Text();
        text.replace(QLatin1Char('\\'), QLatin1Char('/'));  // sources name sub-folders with either separator
        const QString file = QDir::isAbsolutePath(text) ? text : folder + text;
        // A file on the include chain of the current one (itself included) would be read without end.
        const QString id = Identity(file);
        QStringList chain;
        bool cycle = false;
        for (int at = current; at >= 0; at = sources_[size_t(at)].Parent) {
            chain.prepend(sources_[size_t(at)].File);
            if (Identity(sources_[size_t(at)].File) == id) cycle = true;
        }
        if (cycle) {
            chain << file;
            Warn(DeviceDBMessage(QStringLiteral("IDS_DBINCLUDECYCLE"),
                                 QStringLiteral("The XML source %s includes itself (%s); it is not read again."),
                                 {file, chain.join(QStringLiteral(" -> "))}));
            continue;
        }
        sources_.push_back({file, current});
    }
}

bool TDeviceImport::StoreLoadedItem(DeviceDBItem& item) {
    const int16_t type = static_cast<int16_t>(item.TypeCode);
    if (store_.FindTable(type, item.Name)) {
        if (ask_ && !ask_(item.GroupPath, item.Name)) return false;
        // An existing item keeps its entry and data when the new version is refused.
        item.SaveToDeviceDatabase();
        return true;
    }
    store_.CreateTableItem(type, item.Name);
    try {
        item.SaveToDeviceDatabase();
    } catch (...) {
        // The new entry would stay live without data: it goes again.
        if (store_.FindTable(type, item.Name)) store_.MarkCurrentDeleted();
        throw;
    }
    return true;
}
