#include "app/Services/ClipboardService.h"

#include "app/Platform/Linux/QtSystemClipboard.h"
#include "app/Platform/QtMainQueue.h"

#include "core/Attachments/AttachmentLease.h"

#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/XClients.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace pelk::clipboardServiceX11Test {
namespace {

const QString clipboard = QStringLiteral("clipboard");
const QString primary = QStringLiteral("primary");
const QString concealed = QString::fromLatin1(ClipboardService::concealedType);
const QString transient = QString::fromLatin1(ClipboardService::transientType);
const QString hint = QString::fromLatin1(ClipboardService::passwordManagerHintType);

// The service on the real clipboard of a private X server, read back by
// xclip. Time is moved by hand except where the real timers are the point.
class ClipboardServiceX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "no private X server (Xvfb)";
        if (!test::haveProgram(QStringLiteral("xclip")))
            GTEST_SKIP() << "xclip is missing";
        m_clipboard = QGuiApplication::clipboard();
        m_clipboard->clear(QClipboard::Clipboard);
        m_clipboard->clear(QClipboard::Selection);
        m_systemClipboard = std::make_unique<QtSystemClipboard>(*m_clipboard);
        m_service = std::make_unique<ClipboardService>(*m_systemClipboard, m_queue);
    }

    // Another client takes the clipboard; returns once this process has
    // seen it (the count moved on and the clipboard is no longer ours).
    std::unique_ptr<test::XClipCopy> copyElsewhere(const QByteArray& text)
    {
        const std::uint64_t before = m_systemClipboard->changeCount();
        auto other = std::make_unique<test::XClipCopy>(clipboard, text);
        EXPECT_TRUE(other->started()) << "xclip did not take the clipboard";
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_systemClipboard->changeCount() != before; }, 20000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !m_systemClipboard->ownsContents(); }, 20000));
        return other;
    }

    // Nothing of ours, or anyone's, in PRIMARY.
    static void expectPrimaryEmpty()
    {
        EXPECT_EQ(test::readSelection(primary, QStringLiteral("TARGETS")), std::nullopt);
    }

    QClipboard* m_clipboard = nullptr;
    test::ManualMainQueue m_queue;
    std::unique_ptr<QtSystemClipboard> m_systemClipboard;
    std::unique_ptr<ClipboardService> m_service;
};

TEST_F(ClipboardServiceX11Test, ASensitiveCopyOffersItsMarkersAndTheHint)
{
    m_service->copy(QStringLiteral("hunter2"), true);

    const QStringList targets = test::selectionTargets(clipboard);
    for (const QString& type :
         {concealed, transient, hint, QStringLiteral("text/plain"), QStringLiteral("UTF8_STRING")})
        EXPECT_TRUE(targets.contains(type)) << type.toStdString() << " in " << targets.join(' ').toStdString();
    EXPECT_EQ(test::readSelection(clipboard, hint), QByteArrayLiteral("secret"));
    EXPECT_EQ(test::readSelection(clipboard, QStringLiteral("text/plain")), QByteArrayLiteral("hunter2"));
    expectPrimaryEmpty();
}

TEST_F(ClipboardServiceX11Test, APlainCopyIsUnmarkedAndStays)
{
    const std::uint64_t before = m_systemClipboard->changeCount();
    m_service->copy(QStringLiteral("plain text"), false);

    const QStringList targets = test::selectionTargets(clipboard);
    for (const QString& type : {concealed, transient, hint})
        EXPECT_FALSE(targets.contains(type)) << type.toStdString();
    m_queue.advance(3600.0);
    m_service->purgeText();
    EXPECT_EQ(test::readSelection(clipboard, QStringLiteral("text/plain")), QByteArrayLiteral("plain text"));
    expectPrimaryEmpty();
    // The reads turned the event loop: our own write counted once.
    EXPECT_EQ(m_systemClipboard->changeCount(), before + 1);
}

TEST_F(ClipboardServiceX11Test, ASensitiveValueLeavesWhenItsTimeIsUp)
{
    // The real timers this once.
    QObject context;
    QtMainQueue queue(&context);
    ClipboardService service(*m_systemClipboard, queue);
    service.setAutoClearSeconds(0.5);
    service.copy(QStringLiteral("hunter2"), true);
    expectPrimaryEmpty();

    EXPECT_TRUE(QTest::qWaitFor([&] { return !service.guardsText(); }, 20000));
    EXPECT_FALSE(m_clipboard->ownsClipboard());
    EXPECT_EQ(test::readSelection(clipboard, QStringLiteral("TARGETS")), std::nullopt) << "nobody owns the clipboard";
}

TEST_F(ClipboardServiceX11Test, AnotherClientsCopyMeanwhileIsLeftAlone)
{
    for (const bool byPurge : {false, true}) {
        SCOPED_TRACE(byPurge ? "purged" : "timed");
        m_service->copy(QStringLiteral("hunter2"), true);
        expectPrimaryEmpty();
        const std::unique_ptr<test::XClipCopy> other = copyElsewhere("other");
        ASSERT_TRUE(m_service->guardsText());
        if (byPurge)
            m_service->purgeText();
        m_queue.advance(60.0);
        EXPECT_FALSE(m_service->guardsText());
        EXPECT_EQ(test::readSelection(clipboard, QStringLiteral("text/plain")), QByteArrayLiteral("other"));
    }
}

// Qt announces an earlier owner's leaving as a change of the clipboard. A
// notice that arrives after our write took the clipboard is old news: our
// value must stay guarded and leave on time.
TEST_F(ClipboardServiceX11Test, ANoticeOlderThanOurCopyIsNoChange)
{
    // Seen here first: Qt takes the clipboard with the newest X time it has
    // read, and the server refuses a time older than the earlier owner's.
    std::unique_ptr<test::XClipCopy> earlier = copyElsewhere("earlier");
    earlier.reset();
    ASSERT_TRUE(test::waitUntilUnownedQuietly(clipboard));
    m_service->copy(QStringLiteral("hunter2"), true);
    // A round trip through our event loop: the notice has come in.
    EXPECT_EQ(test::readSelection(clipboard, QStringLiteral("text/plain")), QByteArrayLiteral("hunter2"));
    EXPECT_TRUE(m_systemClipboard->ownsContents());

    m_queue.advance(60.0);
    EXPECT_EQ(test::readSelection(clipboard, QStringLiteral("TARGETS")), std::nullopt) << "the value stayed";
}

TEST_F(ClipboardServiceX11Test, AFileIsOfferedUntilAnotherClientCopies)
{
    std::atomic<int> released = 0;
    m_service->copyFile(std::make_shared<AttachmentLease>("/leases/A B/plan.pdf", AttachmentPurpose::clipboard,
                                                          [&released](AttachmentLease&) { ++released; }));
    expectPrimaryEmpty();
    EXPECT_EQ(test::readSelection(clipboard, QStringLiteral("text/uri-list")).value_or("").trimmed(),
              QByteArrayLiteral("file:///leases/A%20B/plan.pdf"));
    EXPECT_EQ(test::readSelection(clipboard, QStringLiteral("x-special/gnome-copied-files")),
              QByteArrayLiteral("copy\nfile:///leases/A%20B/plan.pdf"));
    m_queue.advance(10.0);
    EXPECT_EQ(released, 0) << "still offered";

    const std::unique_ptr<test::XClipCopy> other = copyElsewhere("other");
    EXPECT_EQ(released, 0);
    m_queue.advance(1.0);
    EXPECT_EQ(released, 1);
}

} // namespace
} // namespace pelk::clipboardServiceX11Test
