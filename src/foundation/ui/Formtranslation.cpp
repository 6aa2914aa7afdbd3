// Form translation on Qt widgets: the per-type rows that apply the property entries of a language.
#include "foundation/ui/Formtranslation.h"

#include "foundation/Vqlanguages.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

namespace {
// Counts the "next line" and "next column" entries of one item entry.
struct Counters {
    // Each counter is the index the next entry of its kind will be written to, starting at 0.
    int line = 0;
    int column = 0;
};

using Accepts = std::function<bool(QObject*)>;
using Applies = std::function<void(QObject*, const QString& id, const QString& value, Counters&)>;

// The handling of one entry type. The apply functions use the results of their casts unchecked, so
// apply may run only on an object that accepts has approved.
struct Row {
    Accepts accepts;
    Applies apply;
};

QString ShortHint(const QString& hint) { return hint.section(QLatin1Char('|'), 0, 0); }
QString LongHint(const QString& hint) {
    // For "Open|Opens a file" the bar is at index 4, so the long part starts at index 5. A hint
    // that ends in its only bar has an empty long part.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void SetHint(QObject* o, const QString& hint) {
    // A QAction is not a QWidget but has the same two setters, so it needs its own branch. Objects
    // of other classes are left alone.
    if (auto* w = qobject_cast<QWidget*>(o)) {
        w->setToolTip(ShortHint(hint));
        w->setStatusTip(LongHint(hint));
    } else if (auto* a = qobject_cast<QAction*>(o)) {
        a->setToolTip(ShortHint(hint));
        a->setStatusTip(LongHint(hint));
    }
}

template <typename T>
Accepts Is() {
    // qobject_cast follows inheritance, so a subclass of T is accepted as well.
    return [](QObject* o) { return qobject_cast<T*>(o) != nullptr; };
}

template <typename T>
Applies CaptionAndHint(void (T::*setText)(const QString&)) {
    // T must be the class that declares the setter, which can be a base of the class the row
    // accepts: push buttons and tool buttons both go through QAbstractButton::setText.
    return [setText](QObject* o, const QString& id, const QString& value, Counters&) {
        if (id == QLatin1String("Caption") || id == QLatin1String("Text"))
            (qobject_cast<T*>(o)->*setText)(value);
        else if (id == QLatin1String("Hint"))
            SetHint(o, value);
    };
}

Applies HintOnly() {
    return [](QObject* o, const QString& id, const QString& value, Counters&) {
        if (id == QLatin1String("Hint")) SetHint(o, value);
    };
}

QTabWidget* TabWidgetOfPage(QObject* o) {
    auto* page = qobject_cast<QWidget*>(o);
    // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
    // grandparent. The indexOf test then confirms that the widget really is one of its pages.
    if (!page || !qobject_cast<QStackedWidget*>(page->parentWidget())) return nullptr;
    auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
    return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

QLabel* LabelOf(QWidget* form, QWidget* buddy) {
    // Searches all descendants of form, and the first label with this buddy wins.
    for (QLabel* label : form->findChildren<QLabel*>())
        if (label->buddy() == buddy) return label;
    return nullptr;
}

void SetColumnCaption(QObject* o, const QString& value, Counters& n) {
    // The counter moves on even when the column turns out not to exist, so the n-th caption entry
    // belongs to column n whatever happens to the others.
    const int column = n.column++;
    if (auto* tree = qobject_cast<QTreeWidget*>(o)) {
        if (column < tree->columnCount()) tree->headerItem()->setText(column, value);
        return;
    }
    auto* view = qobject_cast<QAbstractItemView*>(o);
    // A view may have no model yet, in which case the caption is dropped. The model decides
    // whether it takes the header text; the default implementation of setHeaderData refuses it.
    if (view->model() && column < view->model()->columnCount())
        view->model()->setHeaderData(column, Qt::Horizontal, value);
}

void ApplyFileDialog(QObject* o, const QString& id, const QString& value, Counters&) {
    if (auto* texts = qobject_cast<FileDialogTexts*>(o)) {
        // The filter is passed on as it stands because SetFilter converts it itself; the
        // QFileDialog branch has to convert first, as setNameFilter expects Qt's form.
        if (id == QLatin1String("Filter")) texts->SetFilter(value);
        if (id == QLatin1String("Title")) texts->SetTitle(value);
    } else if (auto* dialog = qobject_cast<QFileDialog*>(o)) {
        if (id == QLatin1String("Filter")) dialog->setNameFilter(ConvertFileFilter(value));
        if (id == QLatin1String("Title")) dialog->setWindowTitle(value);
    }
}

Accepts IsFileDialog(FileDialogTexts::Kind kind) {
    return [kind](QObject* o) {
        if (auto* texts = qobject_cast<FileDialogTexts*>(o)) return texts->DialogKind() == kind;
        // Two truth values are compared: a dialog in save mode matches only Save, and one in open
        // mode matches only Open.
        if (auto* dialog = qobject_cast<QFileDialog*>(o))
            return (dialog->acceptMode() == QFileDialog::AcceptSave) == (kind == FileDialogTexts::Save);
        return false;
    };
}

const QHash<QString, Row>& Rows() {
    // Built once, on the first call, and constant afterwards. Callers get a reference to the same
    // table each time, so iterators from separate calls can be compared.
    static const QHash<QString, Row> rows = [] {
        QHash<QString, Row> r;
        r.insert("TAction", {Is<QAction>(), CaptionAndHint<QAction>(&QAction::setText)});
        r.insert("TButton", {Is<QPushButton>(), CaptionAndHint<QAbstractButton>(&QAbstractButton::setText)});
        // Accepts any button class, unlike the rows for TButton and TToolButton, which insist on
        // their own.
        r.insert("TSpeedButton", {Is<QAbstractButton>(), CaptionAndHint<QAbstractButton>(&QAbstractButton::setText)});
        r.insert("TToolButton", {Is<QToolButton>(), CaptionAndHint<QAbstractButton>(&QAbstractButton::setText)});
        r.insert("TCheckBox", {Is<QCheckBox>(), [](QObject* o, const QString& id, const QString& v, Counters&) {
                                   if (id == QLatin1String("Caption")) qobject_cast<QCheckBox*>(o)->setText(v);
                               }});
        r.insert("TRadioButton", {Is<QRadioButton>(), [](QObject* o, const QString& id, const QString& v, Counters&) {
                                      if (id == QLatin1String("Caption")) qobject_cast<QRadioButton*>(o)->setText(v);
                                  }});
        r.insert("TLabel", {Is<QLabel>(), CaptionAndHint<QLabel>(&QLabel::setText)});
        r.insert("TPanel", {Is<QLabel>(), [](QObject* o, const QString& id, const QString& v, Counters&) {
                                if (id == QLatin1String("Caption")) qobject_cast<QLabel*>(o)->setText(v);
                            }});
        r.insert("TImage", {Is<QLabel>(), HintOnly()});
        r.insert("TEdit", {Is<QLineEdit>(), CaptionAndHint<QLineEdit>(&QLineEdit::setText)});
        r.insert("TComboBox", {Is<QComboBox>(), [](QObject* o, const QString& id, const QString& v, Counters& n) {
                                   auto* combo = qobject_cast<QComboBox*>(o);
                                   if (id == QLatin1String("Text")) {
                                       // On a combo box that is not editable, this only selects an
                                       // item with exactly this text. The result therefore depends
                                       // on whether the Items.Strings entries came before or after
                                       // it.
                                       combo->setCurrentText(v);
                                   } else if (id == QLatin1String("Hint")) {
                                       SetHint(o, v);
                                   } else if (id == QLatin1String("Items.Strings")) {
                                       // Each Items.Strings entry carries one line. With three
                                       // items in the box, entries 0 to 2 replace texts and a
                                       // fourth is ignored; no item is added, so indexes used
                                       // elsewhere stay valid.
                                       const int line = n.line++;
                                       if (line < combo->count()) combo->setItemText(line, v);
                                   }
                               }});
        r.insert("TCheckListBox", {Is<QListWidget>(), [](QObject* o, const QString& id, const QString& v, Counters& n) {
                                       auto* list = qobject_cast<QListWidget*>(o);
                                       if (id != QLatin1String("Items.Strings")) return;
                                       const int line = n.line++;
                                       // Only the text changes; the check mark of the item is
                                       // stored separately and stays.
                                       if (line < list->count()) list->item(line)->setText(v);
                                   }});
        r.insert("TListView", {Is<QAbstractItemView>(), [](QObject* o, const QString& id, const QString& v, Counters& n) {
                                   if (id == QLatin1String("Columns.item.Caption")) SetColumnCaption(o, v, n);
                                   else if (id == QLatin1String("Hint")) SetHint(o, v);
                               }});
        r.insert("TGroupBox", {Is<QGroupBox>(), CaptionAndHint<QGroupBox>(&QGroupBox::setTitle)});
        r.insert("TRadioGroup", {Is<QGroupBox>(), [](QObject* o, const QString& id, const QString& v, Counters& n) {
                                     auto* box = qobject_cast<QGroupBox*>(o);
                                     if (id == QLatin1String("Caption")) {
                                         box->setTitle(v);
                                     } else if (id == QLatin1String("Items.Strings")) {
                                         // The buttons come in the order of the object tree,
                                         // normally the order in which they were created. Creating
                                         // them in another order would assign the lines to the
                                         // wrong buttons.
                                         const auto buttons = box->findChildren<QRadioButton*>();
                                         const int line = n.line++;
                                         if (line < buttons.size()) buttons[line]->setText(v);
                                     }
                                 }});
        r.insert("TLabeledEdit", {Is<QLineEdit>(), [](QObject* o, const QString& id, const QString& v, Counters&) {
                                      auto* edit = qobject_cast<QLineEdit*>(o);
                                      if (id == QLatin1String("Text")) {
                                          edit->setText(v);
                                      } else if (id == QLatin1String("Hint")) {
                                          SetHint(o, v);
                                      } else if (id == QLatin1String("EditLabel.Caption")) {
                                          // The form is not passed to the apply functions, so the
                                          // label is looked for in the edit's top-level window.
                                          // Without a label that has this edit as buddy, the
                                          // caption is dropped.
                                          if (QLabel* label = LabelOf(edit->window(), edit)) label->setText(v);
                                      }
                                  }});
        r.insert("TPageControl", {Is<QTabWidget>(), HintOnly()});
        // A page can be any widget, so it is recognised by its place inside a tab widget and not
        // by its class.
        r.insert("TTabSheet", {[](QObject* o) { return TabWidgetOfPage(o) != nullptr; },
                               [](QObject* o, const QString& id, const QString& v, Counters&) {
                                   if (id != QLatin1String("Caption")) return;
                                   QTabWidget* tabs = TabWidgetOfPage(o);
                                   // The caption belongs to the tab, not to the page, so it is set
                                   // through the page's index.
                                   tabs->setTabText(tabs->indexOf(qobject_cast<QWidget*>(o)), v);
                               }});
        r.insert("TScrollBox", {Is<QScrollArea>(), HintOnly()});
        // A tool bar's caption is its title in the tool bars' context menu.
        r.insert("TToolBar", {Is<QToolBar>(), CaptionAndHint<QWidget>(&QWidget::setWindowTitle)});
        r.insert("TRichEdit", {Is<QTextEdit>(), HintOnly()});
        r.insert("TUpDown", {Is<QAbstractSpinBox>(), HintOnly()});
        // The class is compared by name, which needs no declaration of TListHeader here.
        r.insert("TListHeader", {[](QObject* o) { return o->inherits("TListHeader"); }, HintOnly()});
        r.insert("TMenuItem", {[](QObject* o) { return qobject_cast<QAction*>(o) || qobject_cast<QMenu*>(o); },
                               [](QObject* o, const QString& id, const QString& v, Counters&) {
                                   QMenu* menu = qobject_cast<QMenu*>(o);
                                   // A submenu appears in its parent through its menuAction, so
                                   // the hint goes to that action; a plain entry is itself the
                                   // action.
                                   QAction* action = menu ? menu->menuAction() : qobject_cast<QAction*>(o);
                                   if (id == QLatin1String("Caption")) {
                                       if (menu) menu->setTitle(v);
                                       else action->setText(v);
                                   } else if (id == QLatin1String("Hint")) {
                                       SetHint(action, v);
                                   }
                               }});
        r.insert("TOpenDialog", {IsFileDialog(FileDialogTexts::Open), ApplyFileDialog});
        r.insert("TSaveDialog", {IsFileDialog(FileDialogTexts::Save), ApplyFileDialog});
        // TranslatableChart is not a QObject and declares no Qt interface, so dynamic_cast has to
        // cross from the widget to it; qobject_cast would not do. The same holds for
        // TranslatableSeries.
        r.insert("TChart", {[](QObject* o) { return dynamic_cast<TranslatableChart*>(o) != nullptr; },
                            [](QObject* o, const QString& id, const QString& v, Counters&) {
                                auto* chart = dynamic_cast<TranslatableChart*>(o);
                                static const QHash<QString, TranslatableChart::Axis> axes = {
                                    {"BottomAxis.Title.Caption", TranslatableChart::Bottom},
                                    {"LeftAxis.Title.Caption", TranslatableChart::Left},
                                    {"RightAxis.Title.Caption", TranslatableChart::Right},
                                    {"TopAxis.Title.Caption", TranslatableChart::Top},
                                };
                                // Title lines are handed over one by one, in the order of their
                                // entries; each axis title comes as a single entry, looked up by
                                // its full id.
                                if (id == QLatin1String("Title.Text.Strings")) chart->AppendTitleLine(v);
                                else if (axes.contains(id)) chart->SetAxisTitle(axes.value(id), v);
                            }});
        r.insert("TSeries", {[](QObject* o) { return dynamic_cast<TranslatableSeries*>(o) != nullptr; },
                             [](QObject* o, const QString& id, const QString& v, Counters&) {
                                 auto* series = dynamic_cast<TranslatableSeries*>(o);
                                 if (id == QLatin1String("Title")) series->SetSeriesTitle(v);
                                 else if (id == QLatin1String("LegendTitle")) series->SetLegendTitle(v);
                                 else if (id == QLatin1String("Legend.Text")) series->SetLegendText(v);
                             }});
        return r;
    }();
    return rows;
}
}  // namespace

void TranslateForm(QWidget* form) {
    // The manager and its language are both optional; without either of them the form keeps its
    // designed texts. With force false, the language must also be offered for the user interface.
    if (form && TVQLanguages::Instance && TVQLanguages::Instance->Language)
        TranslateForm(*TVQLanguages::Instance->Language, form, false);
}

void TranslateForm(const TLanguage& language, QWidget* form, bool force) {
    if (!form || (!language.UserInterface && !force)) return;
    if (const TLanguageForm* entry = FindFormEntry(language, form->objectName()))
        ApplyFormEntry(*entry, form, language.Charset);
}

const TLanguageForm* FindFormEntry(const TLanguage& language, const QString& formName) {
    // The exact name goes first, so a form whose own name ends in digits can have its own entry.
    if (const TLanguageForm* entry = language.FindForm(formName)) return entry;
    // Several copies of one form ("TreeForm_1", "TreeForm_2") share the entry of the designed name.
    qsizetype end = formName.size();
    while (end > 0 && formName[end - 1].isDigit()) --end;
    // For "TreeForm_12" the loop stops with end at 9, just behind the underscore, and the first 8
    // characters are looked up. A name without trailing digits, one of digits only, or one like
    // "Tree12" without the underscore has no shared entry. Testing end against 0 comes before the
    // index end - 1 is used.
    if (end == formName.size() || end == 0 || formName[end - 1] != QLatin1Char('_')) return nullptr;
    return language.FindForm(formName.left(end - 1));
}

void ApplyFormEntry(const TLanguageForm& entry, QWidget* form, int charset) {
    // Ids and values are parallel lists. value(i) gives an empty string where the values run
    // short, so such a property is set to empty text and nothing is read past the end.
    for (qsizetype i = 0; i < entry.PropertyIds.size(); ++i) {
        const QString& id = entry.PropertyIds[i];
        const QString value = entry.PropertyValues.value(i);
        // The form is not among its own descendants, so its properties are applied here and not
        // through the type table.
        if (id == QLatin1String("Caption")) form->setWindowTitle(value);
        else if (id == QLatin1String("Hint")) SetHint(form, value);
        else if (id == QLatin1String("HelpFile")) form->setProperty("helpFile", value);
    }
    // Items follow in the order of the entry. One that cannot be applied is skipped without
    // stopping the rest.
    for (const TLanguageFormItem& item : entry.Items) ApplyFormItem(item, form, charset);
}

void ApplyFormItem(const TLanguageFormItem& item, QWidget* form, int charset) {
    // The search covers all levels below the form and takes the first match, so component names
    // should be unique within a form.
    QObject* component = form->findChild<QObject*>(item.Name);
    if (!component) return;
    const auto row = Rows().constFind(item.Type);
    // The end test must come first, because row may be dereferenced only if the type was found. A
    // component of another class than the type calls for keeps its designed texts.
    if (row == Rows().cend() || !row->accepts(component)) return;
    // Fresh counters for each item make its lines and columns start at 0; they must outlive the
    // loop, since the position is carried from one property to the next.
    Counters counters;
    for (qsizetype i = 0; i < item.PropertyIds.size(); ++i)
        row->apply(component, item.PropertyIds[i], item.PropertyValues.value(i), counters);
}

QString ConvertFileFilter(const QString& filter) {
    // Without this return, splitting the empty string would give one empty part and the result
    // would be " (*)".
    if (filter.isEmpty()) return QString();
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Descriptions sit at even indexes, each followed by its patterns. If the last description has
    // no patterns, value(i + 1) is empty and the fallback "*" is used.
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QStringList patterns;
        for (const QString& p : parts.value(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            // "*" also matches names without a dot.
            patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        if (patterns.isEmpty()) patterns << QStringLiteral("*");
        // A description that shows its patterns already ("Projekt (*.kvo)") gets them once, in Qt's form.
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        // "Projekt (*.kvo)" is cut to "Projekt" before the patterns are added again. A description
        // like "Text (old)" keeps its brackets, as no star follows the opening one.
        if (description.endsWith(QLatin1Char(')')) && open >= 0 && description.indexOf(QLatin1Char('*'), open) > 0)
            description = description.left(open).trimmed();
        out << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

// The designed filter is converted too, so Filter() is in Qt's form whether or not a translation
// is applied later.
FileDialogTexts::FileDialogTexts(QObject* owner, const QString& name, Kind kind, const QString& filter,
                                 const QString& title)
    : QObject(owner), kind_(kind), filter_(ConvertFileFilter(filter)), title_(title) {
    // ApplyFormItem finds components by object name, so the name must equal the one in the
    // language entry, and owner must be the form or something below it. The owner also deletes
    // this object.
    setObjectName(name);
}
