#pragma once

#include "Import/Dedao/Views/DedaoSyncSection.h"
#include "Settings/ImportRunModel.h"
#include "Settings/ImportSettingsModel.h"
#include "Settings/SettingsSheet.h"

#include <QMessageBox>
#include <QScrollArea>
#include <functional>

class DSSpinner;
class QLineEdit;
class QPushButton;
namespace SettingsBlocks {
class Label;
}

// The import tab: the flomo import, the Dedao card, the Notes import with its undo and the
// removal of imported Notes memos, then the undo of every flomo import. A thin view over
// ImportRunModel and ImportSettingsModel; its alerts and the file picker are window-modal
// and can be replaced, so tests answer them without a modal loop.
class ImportTab : public QScrollArea {
    Q_OBJECT
public:
    struct Alert {
        QString title;
        QString text;
        // Empty: the single button "确定". Otherwise "取消" and this button.
        QString actionTitle{};
        QMessageBox::ButtonRole actionRole = QMessageBox::DestructiveRole;
        // It comes by itself, when work ends (a preview, an import, a count), rather than at
        // the user's press: it takes no key until he can have seen it (DSAlert).
        bool opensByItself = true;
    };
    // Shows `alert`; `answer(true)` once its action button was used, `answer(false)` for the
    // other button. An answer after the tab went away is dropped.
    using AlertPresenter = std::function<void(QWidget *tab, const Alert &alert, std::function<void(bool)> answer)>;
    // Offers one existing file; `chosen` gets its path, or is not called at all.
    using FilePicker = std::function<void(QWidget *tab, std::function<void(const QString &path)> chosen)>;

    struct Parts {
        ImportRunModel *runs = nullptr;
        ImportSettingsModel *undos = nullptr;
        // The Dedao card, placed between the flomo and the Notes sections.
        QWidget *dedaoCard = nullptr;
        // Empty: a window-modal QFileDialog / QMessageBox.
        FilePicker pickFile{};
        AlertPresenter present{};
    };

    // The shell's services the sheet's page runs on.
    struct Services {
        ImportRunModel::Services runs;
        ImportSettingsModel::Services undos;
        DedaoSyncSection::SyncAction syncDedao;
        // Empty: the window-modal dialogs.
        FilePicker pickFile{};
        AlertPresenter present{};
    };

    ImportTab(Parts parts, QWidget *parent = nullptr);
    // The sheet's page over its own models; the Dedao card edits the sheet's configuration and
    // restarts its debounced save.
    static SettingsSheet::PageFactory sheetPage(Services services);

    static void presentMessageBox(QWidget *tab, const Alert &alert, std::function<void(bool)> answer);
    static void pickFlomoExport(QWidget *tab, std::function<void(const QString &path)> chosen);

    QPushButton *chooseFileButton() const { return m_chooseFile; }
    SettingsBlocks::Label *flomoProgress() const { return m_flomoProgress; }
    QWidget *dedaoCard() const { return m_dedaoCard; }
    QLineEdit *notesFolderField() const { return m_notesFolder; }
    QPushButton *importNotesButton() const { return m_importNotes; }
    SettingsBlocks::Label *notesProgress() const { return m_notesProgress; }
    DSSpinner *notesSpinner() const { return m_notesSpinner; }
    QPushButton *undoNotesButton() const { return m_undoNotes; }
    QPushButton *clearNotesButton() const { return m_clearNotes; }
    SettingsBlocks::Label *clearProgress() const { return m_clearProgress; }
    QPushButton *undoFlomoButton() const { return m_undoFlomo; }

private:
    QWidget *flomoPanel();
    QWidget *notesPanel();
    QWidget *flomoUndoPanel();
    void showState();
    void present(const Alert &alert, std::function<void(bool)> answer);
    void showResult(const QString &text);

    ImportRunModel &m_runs;
    ImportSettingsModel &m_undos;
    QWidget *m_dedaoCard;
    FilePicker m_pickFile;
    AlertPresenter m_present;
    QPushButton *m_chooseFile = nullptr;
    DSSpinner *m_flomoSpinner = nullptr;
    SettingsBlocks::Label *m_flomoProgress = nullptr;
    QLineEdit *m_notesFolder = nullptr;
    QPushButton *m_importNotes = nullptr;
    DSSpinner *m_notesSpinner = nullptr;
    SettingsBlocks::Label *m_notesProgress = nullptr;
    QPushButton *m_undoNotes = nullptr;
    QPushButton *m_clearNotes = nullptr;
    DSSpinner *m_clearSpinner = nullptr;
    SettingsBlocks::Label *m_clearProgress = nullptr;
    QPushButton *m_undoFlomo = nullptr;
};
