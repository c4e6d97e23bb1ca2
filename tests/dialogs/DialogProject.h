#pragma once

// The fixture project of the document tests, for dialog tests: a fresh
// document on fake ports and the helpers that add objects to it.

#include "document/ProjectFixture.h"

class DialogProject : public gvtest::ProjectFixture {
public:
    DialogProject() { SetUp(); }
    void TestBody() override {}

    using ProjectFixture::AddArea;
    using ProjectFixture::AddBoring;
    using ProjectFixture::AddMaterial;
    using ProjectFixture::AddRegion;
    using ProjectFixture::BuildSampleProject;
    using ProjectFixture::doc;
    using ProjectFixture::Square;
    using ProjectFixture::ui;
};
