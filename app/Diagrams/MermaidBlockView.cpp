#include "Diagrams/MermaidBlockView.h"

#include "Diagrams/MermaidDiagramView.h"

#include <QVBoxLayout>
#include <cmath>

MermaidBlockView::MermaidBlockView(const QString &code, double initialHeight, QWidget *parent)
    : QWidget(parent)
    , m_diagram(new MermaidDiagramView(this))
    , m_renderedHeight(initialHeight)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_diagram);
    setFixedHeight(static_cast<int>(std::ceil(m_renderedHeight)));
    m_diagram->setOnRenderedHeight([this](double height) { applyReportedHeight(height); });
    m_diagram->setCode(code);
}

void MermaidBlockView::applyReportedHeight(double height)
{
    if (std::abs(height - m_renderedHeight) <= 0.5)
        return;
    m_renderedHeight = height;
    setFixedHeight(static_cast<int>(std::ceil(m_renderedHeight)));
}
