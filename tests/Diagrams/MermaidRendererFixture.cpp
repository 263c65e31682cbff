#include "Diagrams/MermaidRendererClient.h"

#include <gtest/gtest.h>

namespace {

// The application's diagrams are drawn by the renderer program built beside the tests.
class MermaidRendererEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { MermaidRendererClient::shared().setProgram(QStringLiteral(ZAVELO_DIAGRAM_RENDERER)); }
};

[[maybe_unused]] ::testing::Environment *const mermaidRendererEnvironment =
    ::testing::AddGlobalTestEnvironment(new MermaidRendererEnvironment);

} // namespace
