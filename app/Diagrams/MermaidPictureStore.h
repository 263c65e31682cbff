#pragma once

#include "Core/Extensions/RecencyCache.h"
#include "Diagrams/MermaidPicture.h"
#include "Diagrams/MermaidRendererClient.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The pictures of live diagram blocks by source, width and pixels per point: each drawn once
// by the renderer and shared by every block that asks for it meanwhile, the most recently
// used kept. A picture the page rendered from source also leaves its SVG in the render
// cache, so the next width of the same diagram only has to show finished markup.
// Main thread only.
class MermaidPictureStore : public QObject
{
    Q_OBJECT
public:
    static constexpr int limit = 32;
    using Render = std::function<void(const MermaidRenderRequest &request, MermaidRendererClient::Wanted wanted,
                                      MermaidRendererClient::Done done)>;
    using Done = std::function<void(const MermaidPicture &picture)>;

    static MermaidPictureStore &shared();

    explicit MermaidPictureStore(Render render, QObject *parent = nullptr);

    // The picture drawn before, if it is still kept.
    std::optional<MermaidPicture> picture(const QString &source, int width, double scale);
    // `done` gets the picture once it is drawn, unless `receiver` is gone by then; a render
    // nobody waits for any more when its turn comes is not made.
    void request(const QString &source, int width, double scale, QObject *receiver, Done done);

private:
    struct Waiter
    {
        QPointer<QObject> receiver;
        Done done;
    };

    static QString keyOf(const QString &source, int width, double scale);
    bool isWanted(const QString &key) const;
    void deliver(const QString &key, const MermaidPicture &picture);

    Render m_render;
    RecencyCache<MermaidPicture> m_pictures{limit};
    QHash<QString, std::vector<Waiter>> m_waiting;
};
