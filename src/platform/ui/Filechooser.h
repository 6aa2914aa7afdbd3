// File-dialog seam: every open/save file dialog of the program goes through ChooseFile, so that tests can
// answer with scripted names. A request carries the dialog's title, filter, default extension, start name
// and an optional acceptance check: a refused name shows its own message (through the check) and the
// dialog stays open for another choice, as a dialog whose close query refused.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

struct FileDialogRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    QString title;
    // Filter in the designed form "Description|*.ext|Description|*.a;*.b" or Qt's "Description (*.ext);;...".
    QString filter;
    QString defaultExtension;  // without the dot; appended to a name typed without an extension
    QString fileName;          // start name (folder and/or file)
    bool mustExist = false;    // open dialogs: the chosen file must exist
    QString acceptLabel;       // the text of the accepting button; empty: Qt's own "Open" or "Save"
    bool multiple = false;     // open dialogs: several existing files may be chosen (ChooseFiles)
    // Called for every name the user confirms (absolute, default extension applied). extensionDiffers tells
    // that the name's extension is not the default extension. Returning false keeps the dialog open.
    std::function<bool(const QString& fileName, bool extensionDiffers)> canClose;
    // Save dialogs: a name that canClose accepted and that names an existing file is taken only when the
    // user agrees to replace it (ConfirmOverwrite). Off for dialogs that do not replace the file they name.
    bool confirmOverwrite = true;
};

// The question asked before a save dialog replaces an existing file, given the file's name; the shell
// installs one in the interface language (without one the question is English).
using OverwriteQuestion = std::function<QString(const QString& fileName)>;
void SetOverwriteQuestion(OverwriteQuestion question);
// Asks whether the existing file may be replaced (a warning with Yes and No, No the default); true for Yes.
bool ConfirmOverwrite(const QString& fileName);
// What a save request does with a name the user confirmed: canClose first, then, for an existing file, the
// overwrite question. False keeps the dialog open.
bool SaveNameAccepted(const FileDialogRequest& request, const QString& fileName);

class TFileChooser {
public:
    virtual ~TFileChooser() = default;
    // The chosen name, or nothing when the user cancelled.
    virtual std::optional<QString> Choose(QWidget* parent, const FileDialogRequest& request) = 0;
};

// The chooser in force (a QFileDialog unless a test installed another).
TFileChooser& FileChooser();
// Installs a chooser (null restores the QFileDialog one); returns the previous one.
std::shared_ptr<TFileChooser> SetFileChooser(std::shared_ptr<TFileChooser> chooser);
std::optional<QString> ChooseFile(QWidget* parent, const FileDialogRequest& request);
// An open dialog in which several files may be chosen; empty when the user cancelled. (A chooser answers such
// a request with the names separated by line feeds.)
QStringList ChooseFiles(QWidget* parent, FileDialogRequest request);

// Converts the designed filter form "Desc|*.a|Desc2|*.b" into Qt's "Desc (*.a);;Desc2 (*.b)"; a filter that
// holds no "|" is returned unchanged.
QString QtFileFilter(const QString& filter);
// The name with the default extension appended when it has none, made absolute.
QString ApplyDefaultExtension(const QString& fileName, const QString& defaultExtension);
bool ExtensionDiffers(const QString& fileName, const QString& defaultExtension);

// A scripted chooser for tests: installs itself for its lifetime (like ScriptedMessageBoxes) and answers every
// dialog from a queue of names; a name the request's check refuses is followed by the next queued one (the
// user trying again in the still open dialog); an empty queue, or a queued empty name, cancels.
class ScriptedFileChooser {
public:
    struct Asked {
        FileDialogRequest::Mode mode;
        QString title;
        QString fileName;
        bool mustExist;
        QString acceptLabel;
    };
    ScriptedFileChooser();
    ~ScriptedFileChooser();
    ScriptedFileChooser(const ScriptedFileChooser&) = delete;
    ScriptedFileChooser& operator=(const ScriptedFileChooser&) = delete;
    void Answer(const QString& name) { names_.push_back(name); }
    void Cancel() { names_.push_back(QString()); }
    const std::vector<Asked>& Requests() const { return asked_; }
    int Refused() const { return refused_; }
    std::optional<QString> Choose(const FileDialogRequest& request);

private:
    std::vector<QString> names_;
    std::vector<Asked> asked_;
    int refused_ = 0;
    std::shared_ptr<TFileChooser> previous_;
};
