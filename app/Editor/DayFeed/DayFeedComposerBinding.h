#pragma once

#include "Editor/DayFeed/ComposerSeams.h"
#include "Editor/DayFeed/ComposerView.h"
#include "Editor/DayFeed/DayFeedController.h"

#include <QObject>
#include <memory>
#include <optional>

class ComposerModel;

// The day feed's composer: one composer model per feed, its view in the feed's composer
// region, and the two sides kept in step. Focus writing mode is one state for both; a send
// makes the whole feed inert while it runs and brings the new memo's row into view; the
// cards' edit in the composer goes to the model; the feed's height, body font size and tag
// colours reach the view; the draft is restored when the feed shows and written when it
// hides, on quit and on deactivation.
class DayFeedComposerBinding : public QObject {
    Q_OBJECT
public:
    struct Setup {
        // The recorder and writing assistant; what the application registered when unset.
        std::optional<ComposerSeams> seams;
        // Background work (the view's and the model's), file picker and clock of the view; the
        // feed's clock when unset.
        ComposerView::Setup view;
    };

    // `feed` gives the view model, scheduler, clock, display settings and tag colours;
    // `controller` and `region` outlive the binding.
    DayFeedComposerBinding(DayFeedController &controller, const DayFeedController::Setup &feed, Setup setup,
                           QWidget *region, QObject *parent = nullptr);
    ~DayFeedComposerBinding() override;

    ComposerModel &model() const { return *m_model; }
    ComposerView *view() const { return m_view; }

    void feedShown();
    void feedHidden();
    // The window's column shows another page: the composer keeps its content and work, while
    // its view comes back as a new composer shows that content.
    void leftForAnotherPage();
    // The height of the feed column, composer and feed together.
    void feedResized(int height);
    void displayConfigChanged();

private:
    void applyTagColors();
    void takeFeedMode();
    void takeComposerMode();
    void takeNewMemoKey();

    DayFeedController &m_controller;
    std::function<DisplayConfig()> m_displayConfig;
    QPointer<TagConfigStore> m_tagConfig;
    std::unique_ptr<ComposerModel> m_model;
    ComposerView *m_view;
    // The new memo's key last handed to the feed: the composer clears only its own key.
    std::optional<QString> m_forwardedKey;
};
