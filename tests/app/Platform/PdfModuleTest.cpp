#include "app/Platform/PdfPages.h"

#include "tests/doubles/TestSupport.h"

#include <QCoreApplication>
#include <QString>

#include <gtest/gtest.h>

namespace pdfModuleTest {

using namespace pelk;

namespace {

// The modules the build made for these tests, beside the test programs.
QString testModule(const char* name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../pdf-modules/") + QLatin1String(name);
}

// A test program finds the module where an installed pelk would, beside
// itself: the same single place, laid out by the build folder.
TEST(PdfModuleTest, ProcessModuleIsFoundBesideTheProgram)
{
    const PdfModule& module = PdfModule::forProcess();
    EXPECT_TRUE(module.isLoaded()) << module.problem().toStdString();
    EXPECT_TRUE(module.problem().isEmpty());
}

// A module pelk cannot trust is never called: its state says why, its
// problem names the file (and what it reports against what pelk expects),
// and a document opened through it is empty.
TEST(PdfModuleTest, ModulesOfAnotherBuildOrNoneAreRefused)
{
    test::TempDir dir;
    const std::filesystem::path notALibrary = dir / "pdf-pages.so";
    test::writeFile(notALibrary, "not a shared object");
    const struct {
        const char* name;
        QString file;
        PdfModule::State state;
        QString said;
    } cases[] = {
        {"missing", QString::fromStdString((dir / "absent.so").string()), PdfModule::State::missing,
         QStringLiteral("absent.so")},
        {"another build's", testModule("other-build.so"), PdfModule::State::mismatched,
         QStringLiteral("is \"pelk 0.0.0+0, Qt ")},
        {"one reporting no identity", testModule("unmarked.so"), PdfModule::State::mismatched,
         QStringLiteral("reports no identity")},
        {"not a library", QString::fromStdString(notALibrary.string()), PdfModule::State::broken,
         QStringLiteral("pdf-pages.so")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto module = PdfModule::load(c.file);
        EXPECT_EQ(module->state(), c.state);
        EXPECT_FALSE(module->isLoaded());
        EXPECT_TRUE(module->problem().contains(c.said)) << module->problem().toStdString();
        if (c.state == PdfModule::State::mismatched)
            EXPECT_TRUE(module->problem().contains(PdfModule::expectedIdentity())) << module->problem().toStdString();
        const PdfPages pages = PdfPages::fromBytes(QByteArray("%PDF-1.4\n"), *module);
        EXPECT_EQ(pages.pageCount(), 0);
        EXPECT_TRUE(pages.render(0, QSize(10, 10)).isNull());
    }
}

} // namespace
} // namespace pdfModuleTest
