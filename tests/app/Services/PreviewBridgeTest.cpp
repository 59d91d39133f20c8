/*
 * Checks that the preview bridge shows one attachment copy or user file at a time and gives each
 * lease back when its preview ends. The fixture's factory hands the bridge a recording window and
 * keeps a raw pointer to it, so a test can change the window's state without the bridge being
 * told. Calls on the window go to one log and released lease names to another. Both belong to the
 * fixture, and the tests compare them with the items and lease the bridge reports.
 */
#include "app/Design/PreviewPresenter.h"
#include "app/Services/PreviewBridge.h"
#include "core/Attachments/AttachmentLease.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace previewBridgeTest {

using namespace pelk;

namespace {

// Records what the bridge asks of the window.
struct RecordingWindow : PreviewPresenter {
    // Points at the fixture's log, so the calls can still be read once the window itself is gone.
    std::vector<std::string>* calls;
    bool showing = false;
    std::vector<std::filesystem::path> items;

    explicit RecordingWindow(std::vector<std::string>* log) : calls(log) { }
    void setItems(const std::vector<std::filesystem::path>& files) override
    {
        items = files;
        calls->push_back("setItems " + (files.empty() ? std::string() : files.front().string()));
    }
    bool isShowing() const override { return showing; }
    void present() override
    {
        showing = true;
        calls->push_back("present");
    }
    void closePreview() override
    {
        showing = false;
        calls->push_back("close");
    }
};

class PreviewBridgeTest : public ::testing::Test {
protected:
    std::shared_ptr<AttachmentLease> lease(const std::string& name)
    {
        // The callback captures the fixture, which must therefore outlive the lease. That holds
        // because the bridges are locals of the test bodies. It logs the bare name, so
        // "/plain/a.png" is released as "a.png".
        return std::make_shared<AttachmentLease>("/plain/" + name, AttachmentPurpose::preview,
                                                 [this, name](AttachmentLease&) { released.push_back(name); });
    }
    PreviewBridge::WindowFactory factory()
    {
        return [this]() {
            ++made;
            auto window = std::make_unique<RecordingWindow>(&calls);
            // Taken before ownership goes to the caller. It is valid only while that window lives,
            // and the next call of the factory overwrites it.
            window_ = window.get();
            return window;
        };
    }

    std::vector<std::string> calls;
    std::vector<std::string> released;
    int made = 0;
    RecordingWindow* window_ = nullptr;
};

TEST_F(PreviewBridgeTest, AttachmentPreviewEndsWithItsCopy)
{
    PreviewBridge bridge(factory());
    bridge.present(lease("a.png"));
    EXPECT_EQ(bridge.items(), std::vector<std::filesystem::path>{"/plain/a.png"});
    ASSERT_NE(bridge.lease(), nullptr);
    // The whole log is compared, so the files must be set before the window comes up, and each
    // call may happen only once.
    EXPECT_EQ(calls, (std::vector<std::string>{"setItems /plain/a.png", "present"}));
    EXPECT_TRUE(released.empty());

    bridge.dismiss();
    EXPECT_EQ(released, std::vector<std::string>{"a.png"});
    EXPECT_TRUE(bridge.items().empty());
    EXPECT_EQ(bridge.lease(), nullptr);
    EXPECT_EQ(calls.back(), "close");
    // The lease went with the first dismissal, so a second one must neither release it again nor
    // make another window.
    bridge.dismiss();
    EXPECT_EQ(released.size(), 1u);
    EXPECT_EQ(made, 1);
}

TEST_F(PreviewBridgeTest, PresentingWhileShowingCloses)
{
    struct Case {
        const char* name;
        bool secondIsFile;
    } cases[] = {{"second attachment", false}, {"user file", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        released.clear();
        // A new bridge for each case asks the factory again, so its window starts out not showing.
        PreviewBridge bridge(factory());
        bridge.present(lease("first"));
        if (c.secondIsFile)
            bridge.present(std::filesystem::path("/home/me/notes.txt"));
        else
            bridge.present(lease("second"));
        EXPECT_FALSE(window_->showing);
        EXPECT_EQ(calls.back(), "close");
        EXPECT_TRUE(bridge.items().empty());
        EXPECT_EQ(bridge.lease(), nullptr);
        // The second lease is never shown, yet it must still be given back, after the first. A
        // user file carries no lease, so that case releases "first" alone.
        EXPECT_EQ(released,
                  c.secondIsFile ? std::vector<std::string>{"first"} : (std::vector<std::string>{"first", "second"}));
    }
}

TEST_F(PreviewBridgeTest, UserFileReplacesAnEarlierLeaseAfterTheWindowClosed)
{
    PreviewBridge bridge(factory());
    bridge.present(lease("a.pdf"));
    // Set directly instead of through closePreview(), so the bridge still holds the lease for
    // a.pdf. The next present must go by what the window reports and open it again, not close it.
    window_->showing = false; // closed by the user meanwhile
    bridge.present(std::filesystem::path("/home/me/photo.jpg"));
    EXPECT_EQ(released, std::vector<std::string>{"a.pdf"});
    EXPECT_EQ(bridge.lease(), nullptr);
    EXPECT_EQ(bridge.items(), std::vector<std::filesystem::path>{"/home/me/photo.jpg"});
    EXPECT_TRUE(window_->showing);
    EXPECT_EQ(window_->items, bridge.items());
}

TEST_F(PreviewBridgeTest, WithoutAWindowKeepsItemsAndLeaseUntilDismissed)
{
    // Dismissing before any preview makes no window.
    PreviewBridge lazy(factory());
    lazy.dismiss();
    EXPECT_EQ(made, 0);

    int asked = 0;
    // A factory that yields no window must not cost the bridge its items or lease.
    PreviewBridge bridge([&asked]() {
        ++asked;
        return std::unique_ptr<PreviewPresenter>();
    });
    bridge.present(lease("a.txt"));
    EXPECT_EQ(bridge.items(), std::vector<std::filesystem::path>{"/plain/a.txt"});
    EXPECT_NE(bridge.lease(), nullptr);
    EXPECT_TRUE(released.empty());
    bridge.dismiss();
    EXPECT_EQ(released, std::vector<std::string>{"a.txt"});
    EXPECT_EQ(asked, 1);
}

TEST_F(PreviewBridgeTest, EndingTheBridgeReleasesTheHeldLease)
{
    {
        // No dismiss here: leaving the block destroys the bridge, and that alone must give the
        // lease back.
        PreviewBridge bridge(factory());
        bridge.present(lease("a.png"));
    }
    EXPECT_EQ(released, std::vector<std::string>{"a.png"});
}

} // namespace

} // namespace previewBridgeTest
