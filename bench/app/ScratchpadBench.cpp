// The scratchpad under a megabyte of text: what one keystroke costs on the
// main thread (the edit, the hand-over ledger, the save's rescheduling),
// against one 120 Hz frame (8.3 ms), and the debounced save the worker runs
// (JSON, AES-GCM, a flushed write), against 50 ms.
#include "app/Design/Strings.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyboardLayouts.h"
#include "app/Scratchpad/ScratchpadController.h"
#include "app/Scratchpad/ScratchpadViews.h"
#include "app/Services/ClipboardService.h"
#include "app/Services/HotKeyRegistry.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/MemoryKeychain.h"
#include "tests/doubles/TestSupport.h"
#include "tests/doubles/app/FixedAppearance.h"
#include "tests/doubles/app/ManualHotKeyBackend.h"
#include "tests/doubles/app/ManualWindowFocus.h"
#include "tests/doubles/app/MemoryDefaults.h"
#include "tests/doubles/app/MemorySystemClipboard.h"

#include <QTest>
#include <QTextCursor>

#include <benchmark/benchmark.h>

namespace {

using namespace pelk;

// The length is counted in UTF-16 units, so 1 << 20 means 1,048,576 QChars, or about 2 MiB in
// memory. The running number makes each line different.
QString megabyteOfText()
{
    QString text;
    text.reserve(1 << 20);
    int line = 0;
    // Whole lines are appended until the limit is reached, so the text ends at a line break and
    // may run past the reserved size by less than one line.
    while (text.size() < (1 << 20))
        text += QStringLiteral("Line %1 of notes, with a gate code 4471 and an address.\n").arg(++line);
    return text;
}

void BM_KeystrokeInAMegabyte(benchmark::State& state)
{
    test::TempDir dir;
    test::MemoryKeychain keychain;
    test::MemoryDefaults defaults;
    const auto layouts = KeyboardLayouts::compiled({});
    Strings strings{AppLanguage::english};
    Preferences preferences(defaults, *layouts, strings, {QStringLiteral("en-US")});
    test::ManualMainQueue queue;
    ScratchpadFile file = ScratchpadFile::live(keychain, dir / "pelk", "vault-root-key");
    const QString text = megabyteOfText();
    // The page must be on file before the controller is made: nothing below puts text into the
    // editor, and the positions used there are computed from this text.
    if (!file.save({text, text.size() / 2}))
        state.SkipWithError("could not write the page");
    test::ManualHotKeyBackend hotKeyBackend;
    HotKeyRegistry hotKeys{hotKeyBackend, queue};
    test::MemorySystemClipboard systemClipboard;
    ClipboardService clipboard{systemClipboard, queue};
    test::ManualWindowFocus focus;
    test::FixedAppearance appearance;
    ScratchpadController controller(
        file, preferences,
        ScratchpadController::Environment{queue, strings, hotKeys, clipboard, *layouts, focus, appearance, {}});
    // Two hand-overs outstanding, one after the caret, so every edit moves it.
    FloatingEditor& editor = controller.editor();
    // This is a copy of the editor's cursor; moving it changes nothing on screen until
    // setTextCursor hands it back.
    QTextCursor cursor = editor.textCursor();
    // Selects units 100 to 150, then a stretch of 50 that starts 200 before the end. The cast
    // gives both list elements the same type, which the braced list needs.
    for (int from : {100, int(text.size()) - 200}) {
        cursor.setPosition(from);
        cursor.setPosition(from + 50, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
        controller.handOver(false);
    }
    // Moving without KeepAnchor also drops the last selection, which the first key would otherwise
    // replace.
    cursor.setPosition(int(text.size() / 2));
    editor.setTextCursor(cursor);
    for (auto _ : state) {
        // The key press is delivered synchronously, and nothing in the loop runs the manual queue.
        // The text grows as the iterations go on.
        QTest::keyClick(&editor, Qt::Key_A);
        benchmark::DoNotOptimize(controller.isDirty());
    }
    state.counters["outstanding"] = double(controller.ledger().order().size());
}
BENCHMARK(BM_KeystrokeInAMegabyte)->Unit(benchmark::kMicrosecond);

void BM_SaveAMegabyte(benchmark::State& state)
{
    test::TempDir dir;
    test::MemoryKeychain keychain;
    const ScratchpadFile file = ScratchpadFile::live(keychain, dir / "pelk", "vault-root-key");
    // Built once, so that generating the text stays out of the measured time.
    const ScratchpadFile::Page page{megabyteOfText(), 42};
    for (auto _ : state) {
        if (!file.save(page))
            state.SkipWithError("save failed");
    }
    // Two bytes per QChar: the rate refers to the text in memory, not to the size of the written
    // file.
    state.SetBytesProcessed(state.iterations() * page.text.size() * 2);
}
BENCHMARK(BM_SaveAMegabyte)->Unit(benchmark::kMillisecond);

} // namespace
