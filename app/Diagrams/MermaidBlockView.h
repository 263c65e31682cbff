#pragma once

#include <QWidget>

class MermaidDiagramView;

// One diagram block of a rendered body: as wide as offered and exactly as tall as the page
// last reported, ignoring changes of half a point or less so page and layout cannot chase
// each other.
class MermaidBlockView : public QWidget
{
    Q_OBJECT
public:
    MermaidBlockView(const QString &code, double initialHeight, QWidget *parent);

    double renderedHeight() const { return m_renderedHeight; }
    void applyReportedHeight(double height);
    MermaidDiagramView *diagramView() const { return m_diagram; }

private:
    MermaidDiagramView *m_diagram;
    double m_renderedHeight;
};
