// File-dialog seam: the QFileDialog chooser, filter conversion and the scripted chooser of the tests.
#include "platform/ui/Filechooser.h"

#include "platform/Messagebox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {
// A QFileDialog that asks the request's check before it accepts a file name; a refusal keeps it open.
class CheckedFileDialog : public QFileDialog {
public:
    CheckedFileDialog(QWidget* parent, const FileDialogRequest& request) : QFileDialog(parent), request_(request) {
        // Qt's own dialog is needed because accept() below must be able to refuse a name and keep
        // the window open; a native dialog does its confirming by itself.
        setOption(QFileDialog::DontUseNativeDialog, true);
        // The overwrite question is ours (SaveNameAccepted), in the program's language and message box.
        setOption(QFileDialog::DontConfirmOverwrite, true);
        // A request without a title of its own gets Qt's title of its kind, so that the caption never falls
        // back to the program's binary name.
        setWindowTitle(!request.title.isEmpty() ? request.title
                       : request.mode == FileDialogRequest::Mode::Save ? QFileDialog::tr("Save As")
                                                                       : QFileDialog::tr("Open"));
        setNameFilter(QtFileFilter(request.filter));
        if (!request.defaultExtension.isEmpty()) setDefaultSuffix(request.defaultExtension);
        if (request.mode == FileDialogRequest::Mode::Save) {
            setAcceptMode(QFileDialog::AcceptSave);
            setFileMode(QFileDialog::AnyFile);
        } else {
            setAcceptMode(QFileDialog::AcceptOpen);
            // multiple takes precedence over mustExist, and both existing-file modes make Qt
            // itself refuse a name that is not there.
            setFileMode(request.multiple ? QFileDialog::ExistingFiles
                                         : request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        }
        if (!request.acceptLabel.isEmpty()) setLabelText(QFileDialog::Accept, request.acceptLabel);
        const QFileInfo start(request.fileName);
        if (!request.fileName.isEmpty()) {
            // A start name that is a folder only sets where the dialog opens. Otherwise the name
            // is split: its folder is shown and its file part is proposed.
            if (start.isDir()) {
                setDirectory(start.absoluteFilePath());
            } else {
                // When the folder no longer exists, the dialog keeps its default folder and still
                // proposes the file name.
                if (start.absoluteDir().exists()) setDirectory(start.absolutePath());
                selectFile(start.fileName());
            }
        }
    }

protected:
    void accept() override {
        const QStringList files = selectedFiles();
        // A folder is not a choice to be checked; it goes to the base class, which opens it in the
        // dialog.
        if (files.size() == 1 && !QFileInfo(files.first()).isDir()) {
            // Choose completes the name in the same way afterwards, so the name that was checked
            // is the name that is returned.
            const QString name = ApplyDefaultExtension(files.first(), request_.defaultExtension);
            if (!SaveNameAccepted(request_, name)) return;
        }
        QFileDialog::accept();
    }

private:
    // A copy, so the check does not depend on the lifetime of the caller's request.
    FileDialogRequest request_;
};

class QtFileChooser : public TFileChooser {
public:
    std::optional<QString> Choose(QWidget* parent, const FileDialogRequest& request) override {
        CheckedFileDialog dialog(parent, request);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QStringList files = dialog.selectedFiles();
        if (files.isEmpty()) return std::nullopt;
        // ChooseFiles splits the names again at the line feeds, so both sides must use the same
        // separator.
        if (request.multiple) return files.join(QLatin1Char('\n'));
        return ApplyDefaultExtension(files.first(), request.defaultExtension);
    }
};

OverwriteQuestion& Question() {
    static OverwriteQuestion question;
    return question;
}

// Null until FileChooser() first needs a chooser, and null again after SetFileChooser was given
// null.
std::shared_ptr<TFileChooser>& Current() {
    static std::shared_ptr<TFileChooser> chooser;
    return chooser;
}

// Routes the global chooser to a ScriptedFileChooser object for its lifetime.
class ScriptedProxy : public TFileChooser {
public:
    explicit ScriptedProxy(ScriptedFileChooser* owner) : owner_(owner) {}
    std::optional<QString> Choose(QWidget*, const FileDialogRequest& request) override { return owner_->Choose(request); }

private:
    // Not owned. The ScriptedFileChooser must stay alive while its proxy is installed; its
    // destructor puts the previous chooser back.
    ScriptedFileChooser* owner_;
};
}  // namespace

void SetOverwriteQuestion(OverwriteQuestion question) { Question() = std::move(question); }

bool ConfirmOverwrite(const QString& fileName) {
    const QString shown = QDir::toNativeSeparators(fileName);
    QString text = Question() ? Question()(shown) : QString();
    // Used both when no question is installed and when the installed one returns an empty text, so
    // the box is not shown blank.
    if (text.isEmpty()) text = QStringLiteral("%1 already exists. Replace it?").arg(shown);
    return ShowMessageBox(text, MessageBoxFlags::YesNo | MessageBoxFlags::IconWarning | MessageBoxFlags::DefButton2) ==
           MessageBoxResult::Yes;
}

bool SaveNameAccepted(const FileDialogRequest& request, const QString& fileName) {
    // Asked first, so that the user is not questioned about replacing a file whose name is refused
    // anyway. Without a canClose every name passes this step.
    if (request.canClose && !request.canClose(fileName, ExtensionDiffers(fileName, request.defaultExtension)))
        return false;
    if (request.mode != FileDialogRequest::Mode::Save || !request.confirmOverwrite) return true;
    // The question appears only for a name that exists; a new name is accepted without a message
    // box.
    return !QFileInfo::exists(fileName) || ConfirmOverwrite(fileName);
}

TFileChooser& FileChooser() {
    // The Qt chooser is created on demand, which is how installing null brings it back.
    if (!Current()) Current() = std::make_shared<QtFileChooser>();
    return *Current();
}

std::shared_ptr<TFileChooser> SetFileChooser(std::shared_ptr<TFileChooser> chooser) {
    // The old chooser may be null when no dialog has been asked for yet. Passing that null back
    // later is valid and leads to the Qt chooser again.
    std::shared_ptr<TFileChooser> old = std::move(Current());
    Current() = std::move(chooser);
    return old;
}

std::optional<QString> ChooseFile(QWidget* parent, const FileDialogRequest& request) {
    return FileChooser().Choose(parent, request);
}

QStringList ChooseFiles(QWidget* parent, FileDialogRequest request) {
    // The request is taken by value, so these three settings override the caller's choice without
    // changing the caller's object.
    request.mode = FileDialogRequest::Mode::Open;
    request.multiple = true;
    request.mustExist = true;
    const std::optional<QString> names = FileChooser().Choose(parent, request);
    if (!names) return {};
    return names->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString QtFileFilter(const QString& filter) {
    if (!filter.contains(QLatin1Char('|'))) return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Takes the parts in pairs of description and patterns; a last description without patterns is
    // dropped. "Text|*.txt|Images|*.a;*.b" becomes "Text (*.txt);;Images (*.a *.b)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        // Qt separates the patterns inside the brackets by spaces.
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString desc = parts[i];
        // A description that already shows its pattern in brackets keeps it; Qt reads the last brackets.
        if (desc.contains(QLatin1Char('(')) && desc.trimmed().endsWith(QLatin1Char(')')))
            desc = desc.left(desc.lastIndexOf(QLatin1Char('('))).trimmed();
        // Both arguments are filled in one call, so a "%2" that happens to stand in the
        // description is not taken for a marker.
        out << QStringLiteral("%1 (%2)").arg(desc, patterns.simplified());
    }
    return out.join(QStringLiteral(";;"));
}

QString ApplyDefaultExtension(const QString& fileName, const QString& defaultExtension) {
    QString name = fileName;
    const QFileInfo info(name);
    // With "txt", "report" becomes "report.txt", while "report.v2" and "report." stay as typed. A
    // completed name has an extension, so applying this a second time adds nothing.
    if (!defaultExtension.isEmpty() && info.suffix().isEmpty() && !name.endsWith(QLatin1Char('.')))
        name += QLatin1Char('.') + defaultExtension;
    // A relative name is resolved against the working directory, and "." and ".." parts are
    // removed.
    return QDir::cleanPath(QFileInfo(name).absoluteFilePath());
}

bool ExtensionDiffers(const QString& fileName, const QString& defaultExtension) {
    // Without a default extension there is nothing to differ from.
    if (defaultExtension.isEmpty()) return false;
    // "A.TXT" does not differ from "txt", but a name with no extension does.
    return QFileInfo(fileName).suffix().compare(defaultExtension, Qt::CaseInsensitive) != 0;
}

// The previous chooser is kept for the destructor. Nested objects must be destroyed in reverse
// order, or an outdated chooser is put back.
ScriptedFileChooser::ScriptedFileChooser() { previous_ = SetFileChooser(std::make_shared<ScriptedProxy>(this)); }

ScriptedFileChooser::~ScriptedFileChooser() { SetFileChooser(std::move(previous_)); }

std::optional<QString> ScriptedFileChooser::Choose(const FileDialogRequest& request) {
    // Recorded once for each dialog, before any answer is tried, so cancelled dialogs are listed
    // too and repeated tries add no entry.
    asked_.push_back({request.mode, request.title, request.fileName, request.mustExist, request.acceptLabel});
    while (!names_.empty()) {
        // Copied because the erase below destroys the queued element.
        const QString typed = names_.front();
        names_.erase(names_.begin());
        // Ends this dialog only; the names queued behind it answer the next one.
        if (typed.isEmpty()) return std::nullopt;
        if (request.multiple) {
            // Several names, one a line; the dialog refuses the choice when one of them does not exist.
            QStringList names;
            bool missing = false;
            for (const QString& part : typed.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                names << ApplyDefaultExtension(part, request.defaultExtension);
                // Tested on the completed name, and one missing file refuses the whole choice.
                missing = missing || !QFileInfo::exists(names.last());
            }
            if (missing || names.isEmpty()) {
                ++refused_;
                continue;
            }
            return names.join(QLatin1Char('\n'));
        }
        const QString name = ApplyDefaultExtension(typed, request.defaultExtension);
        // Plays the part of the real dialog's existing-file mode: a missing file is refused before
        // canClose sees the name.
        if (request.mode == FileDialogRequest::Mode::Open && request.mustExist && !QFileInfo::exists(name)) {
            ++refused_;
            continue;
        }
        // The same check as in the real dialog, so saving over an existing file asks
        // ConfirmOverwrite here as well.
        if (!SaveNameAccepted(request, name)) {
            ++refused_;
            continue;
        }
        return name;
    }
    // The queue ran out, possibly after several refusals, and that counts as a cancel.
    return std::nullopt;
}
