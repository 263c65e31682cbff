/*
 * Builds the import page and connects it to two models, one for previews, imports and removal, one
 * for undos. Clicks go to a model; the model's signals come back either to showState(), which
 * recomputes every control, or to an alert. Every alert passes through present(), and file choice
 * and alerts are replaceable functions with built-in defaults. sheetPage() assembles the models,
 * the sync card and the tab for a settings sheet.
 */
#include "Settings/ImportTab.h"

#include "DesignSystem/DSAlert.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFileDialog.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSSpinner.h"
#include "DesignSystem/DSThemeChange.h"
#include "Settings/SettingsBlocks.h"
#include "Settings/SettingsModel.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shared base for the tab's buttons: font, fixed size policy and a minimum width measured from the
// title. The font must be set before the measuring, since fontMetrics() follows the button's
// current font.
QPushButton *importTabButton(const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    DSFocusKeeper::pressOnOwnReturnOnly(*button);
    button->setFont(DS::Fonts::ui(13));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Long Chinese titles come out wider than the style's measure: keep the usual margin.
    button->setMinimumWidth(button->fontMetrics().boundingRect(title).width() + 28);
    return button;
}

// Undo and delete buttons are drawn in the theme's error colour.
QPushButton *importTabDangerButton(const QString &title, QWidget *parent)
{
    QPushButton *button = importTabButton(title, parent);
    // The colour is applied again from inside the callback because a palette keeps the concrete
    // colour it was given, not a link to the theme. It starts from the button's own palette so
    // that the other roles stay as they are.
    DSThemeChange::follow(*button, [button] {
        QPalette palette = button->palette();
        // Disabled, it greys out like any other button.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, QPalette::ButtonText, DS::Colors::error());
        button->setPalette(palette);
    });
    return button;
}

// A button followed, while its work runs, by a small spinner and a progress text.
struct ImportTabBusyRow {
    DSSpinner *spinner;
    SettingsBlocks::Label *text;
};

// Lays out the button with its spinner and text and returns the last two, so the caller can keep
// them as members. Nothing is hidden here: visibility is left to showState().
ImportTabBusyRow importTabBusyRow(QPushButton *button, SettingsBlocks::Panel *panel)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    ImportTabBusyRow parts{new DSSpinner(13, panel, &DS::Colors::secondaryText),
                           new SettingsBlocks::Label(QString(), DS::Fonts::ui(11), &DS::Colors::secondaryText, panel)};
    row->addWidget(button, 0, Qt::AlignVCenter);
    row->addWidget(parts.spinner, 0, Qt::AlignVCenter);
    row->addWidget(parts.text, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, keeping the row's parts together at the leading edge.
    row->addStretch();
    panel->content()->addLayout(row);
    return parts;
}

} // namespace

// The tab keeps references to both models, so neither pointer may be null and both must live as
// long as the tab. An empty picker or presenter falls back to the static default. The panels are
// built first because showState() uses the widgets they create.
ImportTab::ImportTab(Parts parts, QWidget *parent)
    : QScrollArea(parent), m_runs(*parts.runs), m_undos(*parts.undos), m_dedaoCard(parts.dedaoCard),
      m_pickFile(parts.pickFile ? std::move(parts.pickFile) : FilePicker(&ImportTab::pickFlomoExport)),
      m_present(parts.present ? std::move(parts.present) : AlertPresenter(&ImportTab::presentMessageBox))
{
    QVBoxLayout *layout = SettingsBlocks::tabColumn(*this, 16);
    layout->addWidget(flomoPanel());
    if (m_dedaoCard)
        layout->addWidget(m_dedaoCard);
    layout->addWidget(notesPanel());
    layout->addWidget(flomoUndoPanel());
    layout->addSpacing(20);
    layout->addStretch();

    // Both models lead to the same refresh because the Notes undo button depends on the state of
    // both.
    connect(&m_runs, &ImportRunModel::stateChanged, this, &ImportTab::showState);
    connect(&m_undos, &ImportSettingsModel::enablementChanged, this, &ImportTab::showState);
    connect(&m_runs, &ImportRunModel::resultReady, this, &ImportTab::showResult);
    connect(&m_undos, &ImportSettingsModel::resultReady, this, &ImportTab::showResult);
    connect(&m_runs, &ImportRunModel::previewReady, this, [this](const QString &text) {
        // Both answers are passed on: a refusal must also reach the model, or the prepared import
        // would stay pending.
        present({QStringLiteral("导入预演"), text, QStringLiteral("开始导入"), QMessageBox::AcceptRole},
                [this](bool start) { start ? m_runs.startPendingImport() : m_runs.cancelPendingImport(); });
    });
    connect(&m_undos, &ImportSettingsModel::confirmationRequested, this,
            [this](ImportSettingsModel::Undo undo, const QString &title, const QString &text) {
                // Only a yes matters here, since the undo model keeps nothing between the count
                // and the confirmation.
                present({title, text, QStringLiteral("撤销")}, [this, undo](bool confirmed) {
                    if (confirmed)
                        m_undos.confirmUndo(undo);
                });
            });
    // No signal has fired yet, so the first state is set by hand; it also hides the spinners.
    showState();
}

SettingsSheet::PageFactory ImportTab::sheetPage(Services services)
{
    // The services are captured by value, so the factory can be called after the caller's copy is
    // gone.
    return [services](QWidget *parent) -> QWidget * {
        // The parent must already sit inside the sheet when the factory runs, because the settings
        // model is found through its window.
        auto *sheet = qobject_cast<SettingsSheet *>(parent->window());
        Q_ASSERT(sheet);
        SettingsModel &settings = sheet->model();
        DedaoSyncSection::Binding dedao{[&settings] { return settings.configuration().dedaoConfig; },
                                        [&settings](const DedaoConfig &config) {
                                            // The whole configuration is read, changed in one
                                            // field and written back, so the other settings keep
                                            // their current values.
                                            AppConfiguration configuration = settings.configuration();
                                            configuration.dedaoConfig = config;
                                            settings.setConfiguration(configuration);
                                        }};
        auto *card = new DedaoSyncSection(dedao, services.syncDedao, [&settings] { settings.dedaoConfigEdited(); });
        // The key the keyring gives after the sheet opened shows too.
        QObject::connect(&settings, &SettingsModel::recordsChanged, card, &DedaoSyncSection::reloadFromBinding);
        // The tab's constructor needs both models, so they are created without a parent and handed
        // to the tab afterwards; from then on they are deleted with it.
        auto *runs = new ImportRunModel(services.runs);
        auto *undos = new ImportSettingsModel(services.undos);
        auto *tab = new ImportTab(Parts{runs, undos, card, services.pickFile, services.present}, parent);
        runs->setParent(tab);
        undos->setParent(tab);
        return tab;
    };
}

// The default presenter. It returns at once and the answer arrives later through buttonClicked, so
// callers must not expect a decision when the call comes back. The box deletes itself on closing.
void ImportTab::presentMessageBox(QWidget *tab, const Alert &alert, std::function<void(bool)> answer)
{
    auto *box = new DSAlert(alert.title, alert.text, tab->window());
    box->setOpensByItself(alert.opensByItself);
    QAbstractButton *action = nullptr;
    if (alert.actionTitle.isEmpty()) {
        box->addChoice(QStringLiteral("确定"), QMessageBox::AcceptRole);
    } else {
        QAbstractButton *cancel = box->addChoice(QStringLiteral("取消"), QMessageBox::RejectRole);
        action = box->addChoice(alert.actionTitle, alert.actionRole);
        // Escape counts as a press of the cancel button, so it answers false.
        box->setEscapeButton(cancel);
        // Return starts an import but never undoes one.
        box->setDefaultChoice(alert.actionRole == QMessageBox::DestructiveRole ? cancel : action);
    }
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The tab is the connection's context: once it is destroyed, a press no longer calls the
    // answer. With a single button action stays null, so the answer is false.
    QObject::connect(box, &QMessageBox::buttonClicked, tab, [answer, action](QAbstractButton *pressed) {
        if (answer)
            answer(action && pressed == action);
    });
    box->open();
}

// The default picker, also returning at once. chosen runs only for a selected file; dismissing the
// dialog calls nothing, so the caller needs no cancel case and must not set a busy state
// beforehand.
void ImportTab::pickFlomoExport(QWidget *tab, std::function<void(const QString &path)> chosen)
{
    auto *dialog =
        new DSFileDialog(DSFileDialog::Purpose::open, QStringLiteral("选择 flomo 导出的 HTML 或 ZIP 文件"), tab->window());
    dialog->setFileMode(QFileDialog::ExistingFile);
    // One filter for both forms: with two, a ZIP export hid behind the second.
    dialog->setNameFilter(QStringLiteral("flomo 导出 (*.html *.htm *.zip)"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::fileSelected, tab, [chosen](const QString &path) {
        if (!path.isEmpty())
            chosen(path);
    });
    dialog->open();
}

// Assembles the flomo import block. The spinner and text are kept in members because showState()
// switches them together with the button.
QWidget *ImportTab::flomoPanel()
{
    SettingsBlocks::Panel *panel =
        SettingsBlocks::panel(QStringLiteral("从 flomo 导入"), QStringLiteral("arrow.down.doc"));
    panel->content()->addWidget(SettingsBlocks::supportingText(
        QStringLiteral("支持 flomo 导出的 HTML 和 ZIP 文件。导入前会先预览数量，确认后再写入。"), panel));
    m_chooseFile = importTabButton(QStringLiteral("选择文件..."), panel);
    const ImportTabBusyRow busy = importTabBusyRow(m_chooseFile, panel);
    m_flomoSpinner = busy.spinner;
    m_flomoProgress = busy.text;
    connect(m_chooseFile, &QPushButton::clicked, this, [this] {
        // The picker can be supplied from outside and may answer late, so its callback checks that
        // the tab still exists before using the model.
        QPointer<ImportTab> self(this);
        m_pickFile(this, [self](const QString &path) {
            if (self)
                self->m_runs.previewFlomo(path);
        });
    });
    return panel;
}

// Assembles the three Notes actions: import from the named folder, undo of the latest import, and
// permanent removal. The import and the removal have a busy row; the undo only disables its button
// while it runs.
QWidget *ImportTab::notesPanel()
{
    SettingsBlocks::Panel *panel = SettingsBlocks::panel(QStringLiteral("从备忘录导入"), QStringLiteral("note.text"));
    panel->content()->addWidget(SettingsBlocks::supportingText(
        QStringLiteral("只同步 Apple 备忘录里指定文件夹的笔记。在备忘录里新建一个文件夹（默认「zavelo同步版」），"
                       "把想同步的笔记放进去，再来这里导入。"),
        panel));

    auto *folderRow = new QHBoxLayout;
    folderRow->setSpacing(8);
    folderRow->addWidget(
        new SettingsBlocks::Label(QStringLiteral("同步文件夹"), DS::Fonts::ui(13), &DS::Colors::secondaryText, panel),
        0, Qt::AlignVCenter);
    // Starts with the stored name, which may be edited straight away.
    m_notesFolder = new QLineEdit(ImportRunModel::notesFolder(), panel);
    m_notesFolder->setFont(DS::Fonts::ui(13));
    m_notesFolder->setPlaceholderText(QStringLiteral("文件夹名"));
    m_notesFolder->setFixedWidth(220);
    folderRow->addWidget(m_notesFolder, 0, Qt::AlignVCenter);
    folderRow->addStretch();
    panel->content()->addLayout(folderRow);
    // Each keystroke is stored at once. Storing sends no model signal, so showState() is called
    // directly; typing a first letter into a blank field enables the import button that way.
    connect(m_notesFolder, &QLineEdit::textEdited, this, [this](const QString &text) {
        ImportRunModel::setNotesFolder(text);
        showState();
    });

    m_importNotes = importTabButton(QStringLiteral("导入此文件夹的笔记"), panel);
    const ImportTabBusyRow importing = importTabBusyRow(m_importNotes, panel);
    m_notesSpinner = importing.spinner;
    m_notesProgress = importing.text;
    // Starts only the preview; the import itself waits for the answer to previewReady.
    connect(m_importNotes, &QPushButton::clicked, this, [this] { m_runs.previewNotes(); });

    m_undoNotes = importTabDangerButton(QStringLiteral("撤销最近一次备忘录导入"), panel);
    panel->content()->addWidget(m_undoNotes);
    // The press first counts the notes; the confirmation opens when that count arrives.
    connect(m_undoNotes, &QPushButton::clicked, this, [this] { m_undos.askUndo(ImportSettingsModel::Undo::notes); });

    panel->content()->addWidget(SettingsBlocks::supportingText(
        QStringLiteral("彻底删除所有已导入的备忘录笔记（物理删除、不进回收站，删前会自动备份）。"), panel));
    m_clearNotes = importTabDangerButton(QStringLiteral("彻底删除所有已导入备忘录"), panel);
    const ImportTabBusyRow clearing = importTabBusyRow(m_clearNotes, panel);
    m_clearSpinner = clearing.spinner;
    m_clearProgress = clearing.text;
    // This text never changes, so it is set once here and showState() only shows or hides it.
    m_clearProgress->setText(QStringLiteral("删除中，请稍候..."));
    connect(m_clearNotes, &QPushButton::clicked, this, [this] {
        // The removal needs no count or preview, so the tab asks directly and the model is not
        // touched until the answer is yes.
        present({QStringLiteral("彻底删除所有已导入备忘录？"),
                 QStringLiteral("将物理删除所有带导入标记的备忘录笔记，不进回收站、无法恢复（删前会自动备份）。"),
                 QStringLiteral("彻底删除"), QMessageBox::DestructiveRole, false},
                [this](bool confirmed) {
                    if (confirmed)
                        m_runs.clearImportedNotes();
                });
    });
    return panel;
}

// Assembles the undo block for flomo. It has no spinner: the button stays disabled during the
// count and again during the undo.
QWidget *ImportTab::flomoUndoPanel()
{
    SettingsBlocks::Panel *panel =
        SettingsBlocks::panel(QStringLiteral("撤销 flomo 导入"), QStringLiteral("arrow.uturn.backward"));
    panel->content()->addWidget(
        SettingsBlocks::supportingText(QStringLiteral("将所有从 flomo 导入的笔记移入回收站。可从回收站恢复。"), panel));
    m_undoFlomo = importTabDangerButton(QStringLiteral("撤销所有 flomo 导入"), panel);
    panel->content()->addWidget(m_undoFlomo);
    connect(m_undoFlomo, &QPushButton::clicked, this, [this] { m_undos.askUndo(ImportSettingsModel::Undo::flomo); });
    return panel;
}

// Derives every control from the models' present state rather than from the signal that arrived,
// so it can be called at any time and repeatedly once all panels exist. A new control that depends
// on a model belongs here.
void ImportTab::showState()
{
    // Each control turns off while its own work runs: the focus stays in its place.
    DSFocusKeeper::setEnabled(*m_chooseFile, m_runs.canChooseFlomoFile());
    m_flomoSpinner->setVisible(m_runs.isImporting());
    m_flomoProgress->setVisible(m_runs.isImporting());
    // The model keeps its last text after a run ends; hiding the label is what removes it from
    // view.
    m_flomoProgress->setText(m_runs.flomoProgressText());

    DSFocusKeeper::setEnabled(*m_notesFolder, m_runs.canEditNotesFolder());
    DSFocusKeeper::setEnabled(*m_importNotes, m_runs.canImportNotes());
    m_notesSpinner->setVisible(m_runs.isImportingNotes());
    m_notesProgress->setVisible(m_runs.isImportingNotes());
    // During a Notes preview this text is empty, so the spinner shows alone until the import
    // begins.
    m_notesProgress->setText(m_runs.notesProgressText());
    // Either model can block this button: a Notes preview or import in one, a running count or
    // undo in the other.
    DSFocusKeeper::setEnabled(*m_undoNotes,
                              m_runs.allowsNotesUndo() && m_undos.canAskUndo(ImportSettingsModel::Undo::notes));
    DSFocusKeeper::setEnabled(*m_clearNotes, m_runs.canClearNotes());
    m_clearSpinner->setVisible(m_runs.isClearingNotes());
    m_clearProgress->setVisible(m_runs.isClearingNotes());

    DSFocusKeeper::setEnabled(*m_undoFlomo, m_undos.canAskUndo(ImportSettingsModel::Undo::flomo));
}

// Wraps the answer so that callers may capture a plain this: if the tab is gone when the alert is
// answered, the callback is dropped. An empty answer is allowed, for alerts that only inform.
void ImportTab::present(const Alert &alert, std::function<void(bool)> answer)
{
    QPointer<ImportTab> self(this);
    m_present(this, alert, [self, answer = std::move(answer)](bool accepted) {
        if (self && answer)
            answer(accepted);
    });
}

void ImportTab::showResult(const QString &text)
{
    // Results from both models share this alert, and no answer is passed because nothing follows
    // from closing it.
    present({QStringLiteral("导入结果"), text}, {});
}
