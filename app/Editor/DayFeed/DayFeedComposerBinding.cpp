/*
 * Joins one composer model and its view to the day feed's controller and passes state between
 * them. The constructor builds the model, then the view that refers to it, and connects both to
 * the controller's signals. Focus writing mode travels both ways, from the model through
 * takeComposerMode and from the controller through takeFeedMode, and settles because the
 * controller emits nothing for a value it already has. Submitting and the new memo's key travel
 * one way, to the feed. The public calls for showing, hiding and resizing are handed on to the
 * model or the view.
 */
#include "Editor/DayFeed/DayFeedComposerBinding.h"

#include "Core/Storage/TagConfigStore.h"
#include "Editor/DayFeed/ComposerModel.h"
#include "Editor/TextViews/QuickInputTextView.h"

#include <QLayout>

DayFeedComposerBinding::DayFeedComposerBinding(DayFeedController &controller, const DayFeedController::Setup &feed,
                                               Setup setup, QWidget *region, QObject *parent)
    : QObject(parent), m_controller(controller), m_displayConfig(feed.displayConfig), m_tagConfig(feed.tagConfig)
{
    // Copies the executor out of setup.view, so it has to come before the view's setup is moved
    // away below.
    m_model = std::make_unique<ComposerModel>(*feed.model, setup.seams.value_or(ComposerSeams::registered()),
                                              feed.scheduler, feed.now, setup.view.executor);
    if (!setup.view.clock)
        setup.view.clock = feed.now;
    m_view = new ComposerView(*m_model, std::move(setup.view), region);
    region->layout()->addWidget(m_view);
    m_view->setScrollActivity(&controller.scrollActivity());
    displayConfigChanged();
    applyTagColors();

    ComposerModel *model = m_model.get();
    // Installing the callback also schedules a content pass in the controller, so cards built
    // earlier get their edit action.
    controller.setEditInInput(
        [model](const Memo &memo, const QDate &day) { return model->beginInputMemoEditing(memo, day); });
    connect(model, &ComposerModel::focusWritingModeChanged, this, &DayFeedComposerBinding::takeComposerMode);
    connect(model, &ComposerModel::submittingChanged, this, &DayFeedComposerBinding::takeComposerMode);
    connect(model, &ComposerModel::newlyInsertedMemoKeyChanged, this, &DayFeedComposerBinding::takeNewMemoKey);
    connect(&controller, &DayFeedController::modeChanged, this, &DayFeedComposerBinding::takeFeedMode);
    connect(&controller, &DayFeedController::focusComposerRequested, m_view, [view = m_view] {
        if (view->isVisible())
            view->editor()->requestFocus();
    });
    if (m_tagConfig)
        connect(m_tagConfig, &TagConfigStore::configChanged, this, &DayFeedComposerBinding::applyTagColors);
    model->installLifecycleSaves();
}

// Members are destroyed after this body, so without the delete the model would go first and leave
// the view with a dangling reference. The region, the view's parent, outlives the binding, so the
// view is still there to delete.
DayFeedComposerBinding::~DayFeedComposerBinding()
{
    // The view reads the model until it goes.
    delete m_view;
}

void DayFeedComposerBinding::feedShown()
{
    m_model->viewShown();
    // A window opening on the feed has its keys in the composer, not in the first field the
    // desktop would pick (the toolbar's search); a focus already placed stays.
    QWidget *window = m_view->window();
    if (m_view->isVisible() && window && !window->focusWidget())
        m_view->editor()->setFocus(Qt::OtherFocusReason);
}

void DayFeedComposerBinding::feedHidden()
{
    m_model->viewHidden();
}

void DayFeedComposerBinding::leftForAnotherPage()
{
    m_model->startViewAfresh();
    m_view->forgetCustomInputHeight();
}

void DayFeedComposerBinding::feedResized(int height)
{
    m_view->setContainerHeight(height);
}

void DayFeedComposerBinding::displayConfigChanged()
{
    const qreal points = m_displayConfig ? m_displayConfig().bodyFontSize : DisplayConfig().bodyFontSize;
    if (!qFuzzyCompare(points, m_view->bodyFontSize()))
        m_view->setBodyFontSize(points);
}

void DayFeedComposerBinding::applyTagColors()
{
    m_view->setTagColors(m_tagConfig ? m_tagConfig->config().colors : QMap<QString, QString>());
}

// Serves two signals and hands over both values each time; the controller's setters ignore the one
// that did not change.
void DayFeedComposerBinding::takeComposerMode()
{
    m_controller.setFocusWritingMode(m_model->isFocusWritingMode());
    m_controller.setSubmitting(m_model->isSubmitting());
}

void DayFeedComposerBinding::takeFeedMode()
{
    // Browse mode ends focus writing on the feed's side.
    m_model->setFocusWritingMode(m_controller.isFocusWritingMode());
}

// If the composer forwarded key A and the window has since set key B, clearing the composer's key
// finds B in the targets and leaves it. The forwarded key is forgotten either way, so a later
// clear cannot match an old one.
void DayFeedComposerBinding::takeNewMemoKey()
{
    const std::optional<QString> &key = m_model->newlyInsertedMemoKey();
    FeedScrollTargets &targets = m_controller.scrollTargets();
    if (key) {
        m_forwardedKey = key;
        targets.setNewlyInsertedKey(key);
    } else if (m_forwardedKey && targets.newlyInsertedKey() == m_forwardedKey) {
        // A key the window set meanwhile stays for its own timer.
        targets.setNewlyInsertedKey(std::nullopt);
    }
    if (!key)
        m_forwardedKey.reset();
}
