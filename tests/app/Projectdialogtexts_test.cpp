// The dialogs of the project model in the shipped English language: every caption, label, button and page
// comes from the language file, none is left in the designed Hungarian.
#include "app/Main.h"

#include "app/Apptest.h"
#include "foundation/Vqlanguages.h"
#include "platform/Messagebox.h"
#include "project/Myprojektdb.h"
#include "project/Operatingmode.h"
#include "project/Point.h"
#include "project/Projektdata.h"
#include "project/Projektoptions.h"
#include "project/ui/Pointmodify.h"
#include "project/ui/Projektdataform.h"
#include "project/ui/Projektoptionsform.h"
#include "project/ui/Treeforcombo.h"
#include "windows/Makroform.h"
#include "windows/Modifyoperatingmode.h"
#include "windows/Newoperatingmode.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The texts a user reads on the dialog (window title, labels, buttons, page tabs, column titles) that still
// hold letters only Hungarian uses.
QStringList HungarianTexts(QWidget* dialog) {
    // Being static, the list can be used by the lambda below without a capture. One of these
    // letters is enough to mark a text as Hungarian.
    static const QString letters = QString::fromUtf8("áéíóöőúüűÁÉÍÓÖŐÚÜŰ");
    QStringList texts{dialog->windowTitle()};
    for (auto* l : dialog->findChildren<QLabel*>()) texts << l->text();
    for (auto* b : dialog->findChildren<QAbstractButton*>()) texts << b->text() << b->toolTip();
    // Hidden pages are left out because the user cannot read their captions.
    for (auto* t : dialog->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            if (t->isTabVisible(i)) texts << t->tabText(i);
    // A table has a vertical header view on the same model too, so its column titles can be
    // gathered twice. This does no harm, as the caller only wants the result to be empty. A header
    // without a model has no titles to ask for.
    for (auto* h : dialog->findChildren<QHeaderView*>())
        if (h->model())
            for (int c = 0; c < h->model()->columnCount(); ++c) texts << h->model()->headerData(c, Qt::Horizontal).toString();
    QStringList found;
    for (const QString& t : texts)
        if (std::any_of(t.begin(), t.end(), [](QChar c) { return letters.contains(c); })) found << t;
    return found;
}
}  // namespace

TEST(ProjectDialogTexts, EveryDialogIsTranslatedIntoEnglish) {
    ClearRegistry();
    RemoveUserDataFolder();
    QTemporaryDir dir;
    ScriptedMessageBoxes boxes;
    { TDataModuleForm store(dir.path(), "p.kvo", true); }
    // The block above has already closed the new project's store, so the main window opens the
    // finished file with no other store object on it.
    TVQLanguages languages;
    TMainForm::OnlineCheck = nullptr;
    auto f = std::make_unique<TMainForm>(TMainFormStart{{dir.filePath("p.kvo"), "-N"}});
    // The language is chosen before any of the dialogs below is built, so each is constructed with
    // English in force.
    TVQLanguages::Instance->SetLanguage("English");
    f->ApplyProgramOptions();
    TDataModuleForm* store = OpenProjectStore();
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(CreateOperatingMode(*CurrentProjektOptions, *store, QString(), "Winter"));

    {
        // Locals are destroyed in reverse order, so each dialog goes before the point, makro or
        // combo box whose address it was given. Keep those declared ahead of their dialogs.
        TProjektOptionsForm options(f.get(), CurrentProjektOptions);
        TProjektDataForm data(f.get(), CurrentProjektData);
        TPointName point;
        TPointModifyForm pointForm(&point, f.get());
        TNewOperatingModeForm modes(f.get(), CurrentProjektOptions, store);
        TModifyOperatingModeForm editor(f.get(), 1, CurrentProjektOptions, store);
        THydraulicMakro makro(true);
        TMakroForm makroForm(f.get(), &makro, 0, store);
        QComboBox combo;
        combo.addItems({"a b", "a c"});
        TTreeForComboForm picker(f.get(), &combo);
        const std::initializer_list<QDialog*> dialogs = {&options, &data,      &pointForm, &modes,
                                                         &editor,  &makroForm, &picker};
        for (QDialog* d : dialogs) {
            // An empty title contains no Hungarian letter and would pass the next check, so it is
            // ruled out separately.
            EXPECT_FALSE(d->windowTitle().isEmpty()) << d->objectName().toStdString();
            // Comparing with an empty list, instead of testing for emptiness, makes a failure
            // print the offending texts.
            EXPECT_EQ(HungarianTexts(d), QStringList()) << d->objectName().toStdString();
        }
        // Exact texts prove that English was really loaded, which the absence of accented letters
        // alone does not.
        EXPECT_EQ(options.windowTitle(), "Project settings");
        EXPECT_EQ(editor.Temperatures->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("Value [°C]"));
    }  // the dialogs go before their owner
    // The pointer was only borrowed from the open project, so it is used for the last time here,
    // while the main window still exists.
    store->DiscardChanges();
    f.reset();
    RemoveUserDataFolder();
    ClearRegistry();
}
