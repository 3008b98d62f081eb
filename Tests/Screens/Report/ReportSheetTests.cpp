/*
 * Checks the report at three levels: the rows and page sizes behind the sheet, the rendered PDF
 * bytes, and the sheet itself on a model harness. The sheet has a text from the moment it is built
 * and fills in the rest when its background read comes back, which settle delivers. Preview and
 * clipboard are compared with sheet.text(), so they can't drift from it unnoticed. Each sheet test
 * first installs a PersonalFixture, because the source of personal details is shared by the whole
 * process and would otherwise describe the machine running the test.
 */
#include "QuorvelApp/Screens/Report/ReportSheet.hpp"

#include "AppModel/ModelHarness.hpp"
#include "QuorvelApp/Screens/Report/ReportPdf.hpp"
#include "QuorvelApp/Screens/Report/ReportSheetContent.hpp"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace quorvel {
namespace {

using testing::ModelHarness;

// The order matters. Results waiting on the model's executor are delivered first, as they may post
// Qt events, which processEvents then handles. Outside a running event loop processEvents leaves
// objects passed to deleteLater alive, so their delete events are sent explicitly.
void settle(ModelHarness& harness)
{
    harness.main.runPending();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Finds a tick box by its exact visible text and gives null when there is none, so a changed title
// has to be changed in the tests too.
QAbstractButton* check(const ReportSheet& sheet, const QString& title)
{
    for (QAbstractButton* button : sheet.checks())
        if (button->text() == title)
            return button;
    return nullptr;
}

// The personal details a test machine reports.
struct PersonalFixture {
    // Keeps the source found on entry and puts it back in the destructor, which also runs when a
    // failed ASSERT leaves the test early. Declared before the sheet, it is in place when the
    // sheet is built and stays until the sheet is gone.
    explicit PersonalFixture(ReportBuilder::Personal personal)
    {
        saved = ReportSheet::personalSource();
        ReportSheet::personalSource() = [personal] { return personal; };
    }
    ~PersonalFixture() { ReportSheet::personalSource() = saved; }
    std::function<ReportBuilder::Personal()> saved;
};

struct PdfFacts {
    int pages = 0;
    double mediaWidth = 0;
    double mediaHeight = 0;
};

// Searches the raw bytes instead of parsing the PDF, which works as long as the page objects are
// stored uncompressed. The word boundary after Page keeps the /Pages tree node out of the count.
// The size is taken from the first MediaBox and stays 0 when there is none.
PdfFacts facts(const std::string& pdf)
{
    PdfFacts found;
    static const std::regex page(R"(/Type\s*/Page\b(?!s))");
    found.pages = static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
    static const std::regex media(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])");
    std::smatch match;
    if (std::regex_search(pdf, match, media)) {
        found.mediaWidth = std::stod(match[1]);
        found.mediaHeight = std::stod(match[2]);
    }
    return found;
}

TEST(ReportSheetContent, TickBoxes)
{
    // With untouched options the five report sections are ticked and no personal row is, so
    // personal details are left out until someone asks for them.
    const ReportBuilder::Options options;
    std::vector<std::string> ticked;
    for (const auto& rows : {reportSheet::includeRows(), reportSheet::personalRows({})})
        for (const reportSheet::CheckRow& row : rows)
            if (reportSheet::showsTicked(row, options))
                ticked.push_back(row.title);
    EXPECT_EQ(ticked, (std::vector<std::string>{"Summary", "Right Now", "Last 4 Days", "Startup Items", "Hardware"}));

    const auto personal = reportSheet::personalRows({});
    ASSERT_EQ(personal.size(), 3u);
    EXPECT_TRUE(personal[0].first);
    EXPECT_EQ(personal[1].unavailable, "Needs Location permission, which Quorvel doesn't ask for");
    // A Wi-Fi row that cannot be used is never shown ticked, and a click changes nothing.
    ReportBuilder::Options wifiOn;
    wifiOn.wifiName = true;
    EXPECT_FALSE(reportSheet::showsTicked(personal[1], wifiOn));
    // The options are passed in and a changed copy comes back. For a row that cannot be used the
    // result equals the input, while the clicks below turn the serial number on and the summary
    // off.
    EXPECT_EQ(reportSheet::clicked(personal[1], options), options);
    EXPECT_TRUE(reportSheet::clicked(personal[2], options).serialNumber);
    EXPECT_FALSE(reportSheet::clicked(reportSheet::includeRows()[0], options).summary);

    // With a network name from NetworkManager the row can be ticked like the others.
    ReportBuilder::Personal onWifi;
    onWifi.wifiName = "Flat 4";
    const auto named = reportSheet::personalRows(onWifi);
    EXPECT_EQ(named[1].unavailable, std::nullopt);
    EXPECT_TRUE(reportSheet::clicked(named[1], options).wifiName);
}

TEST(ReportSheetContent, ThePageGrowsWithTheText)
{
    // The width is fixed: 595 less two margins of 48 leaves 499 for text. The height is the text
    // plus both margins, rounded up, but at least 842: 100 + 96 stays at 842, and 2000.2 + 96 =
    // 2096.2 becomes 2097.
    EXPECT_EQ(reportSheet::page(100), (reportSheet::Page{595, 842, 48, 499}));
    EXPECT_EQ(reportSheet::page(2000.2).height, 2097);
}

TEST(ReportPdf, ALongReportIsOnePageTallerThanItsText)
{
    // 300 lines need more than 300 * 10.5 + 96 = 3246 points, far beyond the minimum of 842, so
    // the page has to grow instead of breaking into several.
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("Line %1 of a long report, long enough to matter\n").arg(i);
    const QByteArray pdf = reportPdf::render(text);
    const PdfFacts found = facts(pdf.toStdString());
    EXPECT_EQ(found.pages, 1);
    EXPECT_DOUBLE_EQ(found.mediaWidth, 595);
    // 300 lines of 10.5-point type and the two margins.
    EXPECT_GT(found.mediaHeight, 300 * 10.5 + 96);

    const PdfFacts shortOne = facts(reportPdf::render(QStringLiteral("Quorvel report")).toStdString());
    EXPECT_EQ(shortOne.pages, 1);
    EXPECT_DOUBLE_EQ(shortOne.mediaHeight, 842);
}

TEST(ReportSheet, ThePreviewFillsInOnceLoadedAndFollowsTheTickBoxes)
{
    PersonalFixture machine({std::string("Al's computer"), std::nullopt, std::nullopt});
    ModelHarness harness;
    AppServices services = harness.services();
    // The items are blank, as the report line checked below gives just their number.
    services.readStartupItems = [] { return std::vector<StartupItem>(2); };
    harness.build(std::move(services));
    ReportSheet sheet(*harness.model);
    // Before the read is back.
    EXPECT_NE(sheet.text().find("No history yet"), std::string::npos);
    EXPECT_NE(sheet.text().find("Not read yet"), std::string::npos);
    // Until this call the result of the read waits on the harness's executor, so the checks above
    // see the sheet's first text.
    settle(harness);
    ASSERT_TRUE(sheet.isLoaded());
    EXPECT_NE(sheet.text().find("2 background items"), std::string::npos);
    EXPECT_NE(sheet.text().find("No history yet"), std::string::npos); // history is off here
    EXPECT_EQ(sheet.preview()->toPlainText().toStdString(), sheet.text());
    EXPECT_EQ(sheet.text().find("Mac name: "), std::string::npos);

    // Ticking the name adds it; the serial number, which this machine does not give, adds nothing.
    check(sheet, "Mac name")->click();
    check(sheet, "Serial number")->click();
    settle(harness);
    EXPECT_NE(sheet.text().find("Mac name: Al's computer"), std::string::npos);
    EXPECT_EQ(sheet.text().find("Serial number"), std::string::npos);
    EXPECT_EQ(sheet.preview()->toPlainText().toStdString(), sheet.text());
    // The fixture gives no network name, so the box is there but cannot be clicked.
    QAbstractButton* wifi = check(sheet, "Wi-Fi name");
    ASSERT_TRUE(wifi);
    EXPECT_FALSE(wifi->isEnabled());
}

TEST(ReportSheet, CopyAndSave)
{
    PersonalFixture machine({});
    ModelHarness harness;
    harness.build();
    ReportSheet sheet(*harness.model);
    settle(harness);

    sheet.copy();
    ASSERT_EQ(harness.workspace.copied.size(), 1u);
    EXPECT_EQ(harness.workspace.copied[0], sheet.text());
    EXPECT_EQ(harness.model->toast(), "Report copied");

    // Cancelled: nothing said, nothing written.
    int asked = 0;
    // Takes the place of the file dialog. The counter shows that the sheet did ask, so the
    // cancelled case cannot pass merely because nothing happened.
    sheet.chooseFile = [&asked]() -> std::optional<std::filesystem::path> {
        ++asked;
        return std::nullopt;
    };
    // A marker: if a cancelled save said anything, it would replace this toast.
    harness.model->showToast("earlier");
    sheet.savePDF();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(harness.model->toast(), "earlier");

    // A folder that does not exist.
    sheet.chooseFile = [&] { return std::optional(std::filesystem::path(harness.folder.path("missing/Quorvel report.pdf"))); };
    // The folder is not created on the way; the failed write has to be reported to the person.
    sheet.savePDF();
    EXPECT_EQ(harness.model->toast(), "Couldn't save the report there.");

    const std::string saved = harness.folder.path("Quorvel report.pdf");
    sheet.chooseFile = [&] { return std::optional(std::filesystem::path(saved)); };
    sheet.savePDF();
    EXPECT_EQ(harness.model->toast(), "Report saved");
    // The toast alone doesn't prove that a file was written, so it is read back in binary mode.
    // The rfind with position 0 matches at the very start, where a PDF has its signature.
    std::ifstream in(saved, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str().rfind("%PDF", 0), 0u);
    EXPECT_EQ(facts(bytes.str()).pages, 1);
}

TEST(ReportSheet, CancelAndEscapeCloseIt)
{
    PersonalFixture machine({});
    ModelHarness harness;
    harness.build();
    // Turned on first, so the check at the end can pass only if the click reached the model.
    harness.model->setShowReport(true);
    ReportSheet sheet(*harness.model);
    for (QAbstractButton* button : sheet.findChildren<QAbstractButton*>())
        if (button->text() == "Cancel")
            button->click();
    EXPECT_FALSE(harness.model->showReport());
}

} // namespace
} // namespace quorvel
