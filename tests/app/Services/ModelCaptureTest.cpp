/*
 * Runs a capture session against a scripted language model and checks what it reports: flashes,
 * changes of the reading state and finished drafts. Calling structure starts a read; snapshots fed
 * to the model are handled on a reader thread, whose posts take effect when the manual main queue
 * runs. The session's callbacks record into the fixture's vectors, so a test can compare the
 * history in order. The session's time moves through tick, apart from the real time spent waiting
 * for the reader thread, so limits can be checked right at their edges.
 */
#include "app/Services/ModelCapture.h"
#include "app/Services/ModelCaptureSession.h"

#include "app/Design/Strings.h"
#include "app/Model/CaptureParser.h"
#include "app/Platform/Linux/UnavailableLanguageModel.h"

#include "tests/doubles/ManualClock.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/ScriptedLanguageModel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace modelCaptureTest {

using namespace pelk;
using namespace pelk::test;

namespace {

using Availability = LanguageModelProvider::Availability;
using Snapshot = LanguageModelProvider::Snapshot;

// Progress texts are sticky and stay while the read goes on; the texts that end or refuse a read
// are not. The defaulted comparison lets a test compare a whole history at once.
struct Flash {
    QString text;
    bool sticky;
    friend bool operator==(const Flash&, const Flash&) = default;
};

// A missing field count stands for output in which no fields can be counted yet; the session shows
// it as zero. The raw text matters at the end, when the card is read from it.
Snapshot snapshot(std::optional<std::size_t> fields, std::string raw = "{}")
{
    return {.fieldCount = fields, .rawContent = std::move(raw)};
}

// Covers the clean-up rules in one answer: padded title, keywords and names, a blank keyword, a
// field with a blank value, a line break after "Attic" and a no-break space before "hunter2".
GeneratedCard answer()
{
    return {.title = " Home wifi ",
            .keywords = {" router ", "  ", "net"},
            .fields = {{.name = " Network ", .value = "Attic\n", .isSensitive = false},
                       {.name = "Blank", .value = " \n\t", .isSensitive = false},
                       {.name = "Password", .value = "\u00A0hunter2 ", .isSensitive = true}}};
}

// A capture screen over a scripted model, with time moved by hand: the
// queue and the clock move together in the watchdog's steps.
class ModelCaptureTest : public ::testing::Test {
protected:
    // The count is worded first, with its own singular or plural, and that text is then put into
    // the progress sentence.
    QString fieldsText(std::int64_t count) const
    {
        return strings.say("modelReadingFields", strings.say("fields", Strings::Count{count}));
    }

    // A failed read gives its reason followed directly by the fallback text. Refusals before a
    // read starts come without the second part.
    QString failure(const char* key) const { return strings.say(key) + strings.say("modelFallback"); }

    const Strings strings{AppLanguage::english};
    ScriptedLanguageModel model;
    ManualClock clock;
    ManualMainQueue queue;
    std::vector<Flash> flashes;
    std::vector<bool> reading;
    std::vector<std::pair<StashCard, std::string>> drafts;
    bool onCaptureScreen = true;
    // Declared after the objects it refers to and the vectors its callbacks fill, so it is built
    // after them and destroyed before them.
    ModelCaptureSession session{model,
                                clock,
                                queue,
                                strings,
                                {.flash =
                                     [this](const QString& text, bool sticky) {
                                         flashes.push_back({text, sticky});
                                     },
                                 .readingChanged = [this](bool now) { reading.push_back(now); },
                                 .answered =
                                     [this](StashCard card, const std::string& note) {
                                         // Returning false tells the session that the draft was
                                         // not taken; it then shows no success text.
                                         if (!onCaptureScreen)
                                             return false;
                                         drafts.emplace_back(std::move(card), note);
                                         return true;
                                     }}};

    void tick(double seconds)
    {
        // Repeated subtraction can leave a tiny rest instead of zero; the threshold keeps that
        // from costing one more step.
        while (seconds > 1e-9) {
            const double step = std::min(ModelCapture::watchdogStep, seconds);
            // The clock moves before the queue, so work that falls due in this step sees the new
            // time.
            clock.advance(step);
            queue.advance(step);
            seconds -= step;
        }
    }

    // Runs the main queue until `done` holds; the reader works on its own
    // thread, so its posts arrive when they arrive.
    template <class Done> void pumpUntil(Done done)
    {
        // This limit uses real time because the reader is a real thread, which the manual clock
        // does not drive.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            // The queue runs before the check, since a condition such as isReading turning false
            // depends on posted work having run.
            queue.runUntilIdle();
            if (done())
                return;
            // A fatal assertion leaves this helper alone; the calling test goes on with its next
            // statement.
            ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the reader never got there";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Waits until the reader has handled everything fed so far.
    void settle()
    {
        pumpUntil([&] { return model.readerWaiting(); });
    }
    void feed(Snapshot s)
    {
        model.feed(std::move(s));
        settle();
    }
    void finish()
    {
        model.finish();
        // Waits for the read to end and not for the reader to ask again, since no snapshot can
        // follow.
        pumpUntil([&] { return !session.isReading(); });
    }
    void start(std::string_view capture = "Wifi: hunter2")
    {
        // The flag must be false here: with true, structure does nothing.
        session.structure(capture, false);
        settle();
    }
};

TEST_F(ModelCaptureTest, FirstOutputAfterTwentySecondsStalls)
{
    start();
    EXPECT_EQ(flashes, (std::vector<Flash>{{strings.say("modelReading"), true}}));
    EXPECT_EQ(reading, (std::vector<bool>{true}));
    // Exactly twenty seconds is still in time; the stall needs the limit to be passed, which the
    // next quarter second does.
    tick(20.0);
    EXPECT_TRUE(session.isReading());
    tick(0.25);
    EXPECT_FALSE(session.isReading());
    EXPECT_EQ(flashes.back(), (Flash{failure("modelStalled"), false}));
    EXPECT_EQ(reading, (std::vector<bool>{true, false}));
    EXPECT_TRUE(model.cancelled());

    // The model's late words change nothing.
    model.feed(snapshot(3));
    model.finish();
    queue.runUntilIdle();
    EXPECT_TRUE(drafts.empty());
    // The reading text and the stall text, and nothing from the late output.
    EXPECT_EQ(flashes.size(), 2u);
}

TEST_F(ModelCaptureTest, FirstOutputAtTwentySecondsIsInTime)
{
    model.setCard(answer());
    start();
    tick(20.0);
    // A snapshot without a field count still counts as output: it ends the twenty-second wait and
    // starts the five-second one, of which 4.75 are then used.
    feed(snapshot(std::nullopt));
    tick(4.75);
    finish();
    EXPECT_EQ(drafts.size(), 1u);
}

TEST_F(ModelCaptureTest, SteadyOutputsUnderFiveSecondsApartNeverStall)
{
    model.setCard(answer());
    start();
    tick(19.0);
    // The outputs span 13 × 4.9 = 63.7 seconds after the first 19, far beyond either limit, so
    // each output must restart the wait and the total must not count.
    for (int i = 0; i < 13; ++i) {
        // Integer division gives the counts 0, 1 and 2 in runs of up to five. Most outputs thus
        // repeat the last count, and they must restart the wait although they show nothing new.
        feed(snapshot(std::size_t(i / 5)));
        tick(4.9);
        ASSERT_TRUE(session.isReading()) << "after output " << i;
    }
    finish();
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(flashes.back(), (Flash{strings.say("modelAnswered"), false}));
}

TEST_F(ModelCaptureTest, SilenceAfterOutputStallsAfterFiveSeconds)
{
    start();
    feed(snapshot(1));
    // The edge is inclusive here too: silent for exactly five seconds, the read is still alive.
    tick(5.0);
    EXPECT_TRUE(session.isReading());
    tick(0.25);
    EXPECT_FALSE(session.isReading());
    EXPECT_EQ(flashes.back(), (Flash{failure("modelStalled"), false}));
}

TEST_F(ModelCaptureTest, CountsAreShownFirstAlwaysThenOnChange)
{
    model.setCard(answer());
    start();
    // Five snapshots give three progress texts. The first shows zero fields though its count is
    // missing, the second changes nothing, then 1 is shown, its repeat is not, and 3 is.
    for (const auto count : {std::optional<std::size_t>(), std::optional<std::size_t>(), std::optional<std::size_t>(1),
                             std::optional<std::size_t>(1), std::optional<std::size_t>(3)})
        feed(snapshot(count, "raw " + std::to_string(count.value_or(0))));
    EXPECT_EQ(
        flashes,
        (std::vector<Flash>{
            {strings.say("modelReading"), true}, {fieldsText(0), true}, {fieldsText(1), true}, {fieldsText(3), true}}));
    finish();
    // The card is read once, from the last snapshot's raw text; earlier ones serve for progress
    // alone.
    EXPECT_EQ(model.cardReads(), (std::vector<std::string>{"raw 3"}));
}

TEST_F(ModelCaptureTest, AnswerOpensAsDraftOfTheTrimmedNote)
{
    model.setCard(answer());
    start(" \n Wifi: hunter2\n\n");
    feed(snapshot(3));
    finish();
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0].second, "Wifi: hunter2");
    const StashCard& card = drafts[0].first;
    EXPECT_EQ(card.title, "Home wifi");
    EXPECT_EQ(card.aliases, (std::vector<std::string>{"router", "net"}));
    // The field with the blank value is gone, so Password moves up to index 1.
    ASSERT_EQ(card.fields.size(), 2u);
    EXPECT_EQ(card.fields[0].name, "Network");
    EXPECT_EQ(card.fields[0].value, "Attic\n"); // line breaks are kept
    EXPECT_FALSE(card.fields[0].isSensitive);
    // The no-break space is trimmed along with the plain one.
    EXPECT_EQ(card.fields[1].value, "hunter2");
    EXPECT_TRUE(card.fields[1].isSensitive);
    // Sensitivity is kept in its own flag and does not change the field's type.
    for (const StashField& field : card.fields)
        EXPECT_EQ(field.type, FieldType::text);
    // The time comes from the injected clock, so it can be compared exactly.
    EXPECT_EQ(card.createdAt, clock.now());
    EXPECT_EQ(reading, (std::vector<bool>{true, false}));

    const std::vector<LanguageModelRequest> requests = model.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The model gets the trimmed note, the same text that is handed over with the draft.
    EXPECT_EQ(requests[0].prompt, "Wifi: hunter2");
    // Pins the length of the instructions, so a change of wording shows up here.
    EXPECT_EQ(requests[0].instructions.size(), 228u);
    EXPECT_TRUE(requests[0].includeSchemaInPrompt);
    ASSERT_EQ(requests[0].schemas.size(), 2u);
    EXPECT_EQ(requests[0].schemas[0].properties[0].description,
              "Short name for this card, 1-4 words, in the same language as the note");
    EXPECT_EQ(requests[0].schemas[1].properties[2].description,
              "True only for passwords, account numbers and ID numbers");
}

TEST_F(ModelCaptureTest, AnswerWithOnlyBlankValuesGivesTheParsedCard)
{
    const GeneratedCard blank{.title = "Nothing", .keywords = {}, .fields = {{.name = "A", .value = " \n"}}};
    // With no usable value the answer is given up as a whole, its title included, and the note's
    // own text is parsed: "Bank" becomes the title and "PIN: 1234" the one field.
    const StashCard card = ModelCapture::card(strings, blank, "Bank\nPIN: 1234", clock);
    EXPECT_EQ(card.title, "Bank");
    ASSERT_EQ(card.fields.size(), 1u);
    EXPECT_EQ(card.fields[0].name, "PIN");
}

TEST_F(ModelCaptureTest, AnswerAwayFromTheCaptureScreenIsDropped)
{
    model.setCard(answer());
    start();
    feed(snapshot(1));
    // The screen is left while the read still runs, so the answer is refused when it arrives.
    onCaptureScreen = false;
    finish();
    EXPECT_TRUE(drafts.empty());
    EXPECT_EQ(flashes.back(), (Flash{fieldsText(1), true}));
}

TEST_F(ModelCaptureTest, StoppedReadNeverShowsItsAnswer)
{
    model.setCard(answer());
    start();
    feed(snapshot(1));
    const auto before = session.generation();
    session.stop();
    // Stopping raises the generation, which sets the ended read apart from a later one.
    EXPECT_GT(session.generation(), before);
    EXPECT_FALSE(session.isReading());
    EXPECT_TRUE(model.cancelled());
    model.feed(snapshot(2));
    model.finish();
    // Thirty seconds exceed both limits, so this also shows that a stopped read reports no stall.
    tick(30);
    EXPECT_TRUE(drafts.empty());
    EXPECT_EQ(flashes.back(), (Flash{fieldsText(1), true}));

    // A new read is a read of its own.
    start("Other: 1");
    feed(snapshot(4));
    finish();
    // The last flash is the success text, so the progress text is the one before it.
    EXPECT_EQ(flashes[flashes.size() - 2], (Flash{fieldsText(4), true}));
    EXPECT_EQ(drafts.size(), 1u);
}

TEST_F(ModelCaptureTest, RequestsThatDoNothing)
{
    session.structure(" \n\t ", false);
    session.structure("Wifi: x", true);
    EXPECT_TRUE(flashes.empty());
    EXPECT_FALSE(session.isReading());

    start();
    // A request made during a read is ignored, not queued and not a restart: one flash and one
    // request remain.
    session.structure("Another: y", false);
    EXPECT_EQ(flashes.size(), 1u);
    EXPECT_EQ(model.requests().size(), 1u);
}

TEST_F(ModelCaptureTest, UnavailableModelSaysWhy)
{
    const struct {
        Availability availability;
        const char* key;
    } cases[] = {
        {Availability::deviceNotEligible, "modelUnsupportedComputer"},
        {Availability::intelligenceNotEnabled, "modelIntelligenceOff"},
        {Availability::modelNotReady, "modelDownloading"},
        {Availability::other, "modelUnavailable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        model.setAvailability(c.availability);
        flashes.clear();
        session.structure("Wifi: x", false);
        // The reason stands alone, without the fallback text.
        EXPECT_EQ(flashes, (std::vector<Flash>{{strings.say(c.key), false}}));
        EXPECT_FALSE(session.isReading());
        EXPECT_EQ(session.unavailableReason(), strings.say(c.key));
    }
    // Refusal comes before a read begins, so the model is not asked and the reading state does not
    // change.
    EXPECT_TRUE(model.requests().empty());
    EXPECT_TRUE(reading.empty());
    model.setAvailability(Availability::available);
    EXPECT_TRUE(session.unavailableReason().isEmpty());
}

TEST_F(ModelCaptureTest, EachFailureGivesItsText)
{
    using Code = LanguageModelError::Code;
    // Several errors share the general text. That includes the unavailable error, whose stored
    // availability is not used for the wording here.
    const struct {
        const char* label;
        Error error;
        const char* key;
    } reasons[] = {
        {"stalled", ModelCaptureError(ModelCaptureError::Code::stalled), "modelStalled"},
        {"too long", LanguageModelError(Code::exceededContextWindowSize), "modelTooLong"},
        {"guardrail", LanguageModelError(Code::guardrailViolation), "modelWouldNotAnswer"},
        {"language", LanguageModelError(Code::unsupportedLanguageOrLocale), "modelLanguageRefused"},
        {"other generation error", LanguageModelError(Code::other), "modelCouldNotRead"},
        {"unavailable", ModelCaptureError(ModelCaptureError::Code::unavailable, Availability::modelNotReady),
         "modelCouldNotRead"},
        {"cancelled", ModelCaptureError(ModelCaptureError::Code::cancelled), "modelCouldNotRead"},
        {"anything else", GenericError("disk on fire"), "modelCouldNotRead"},
    };
    for (const auto& r : reasons) {
        SCOPED_TRACE(r.label);
        EXPECT_EQ(ModelCapture::reason(strings, r.error), failure(r.key));
    }
}

TEST_F(ModelCaptureTest, FailuresOfTheModelEndTheRead)
{
    // While generating.
    start();
    model.fail(LanguageModelError(LanguageModelError::Code::guardrailViolation));
    pumpUntil([&] { return !session.isReading(); });
    EXPECT_EQ(flashes.back(), (Flash{failure("modelWouldNotAnswer"), false}));

    // Before the first snapshot.
    model.failStart(LanguageModelError(LanguageModelError::Code::exceededContextWindowSize));
    // Called directly, because start would wait for a reader that asks for snapshots, and this
    // read fails before that.
    session.structure("Long: note", false);
    pumpUntil([&] { return !session.isReading(); });
    EXPECT_EQ(flashes.back(), (Flash{failure("modelTooLong"), false}));

    // Ending without any content.
    start();
    // Ending with no output at all is reported as a stall, though no time has passed.
    finish();
    EXPECT_EQ(flashes.back(), (Flash{failure("modelStalled"), false}));

    // Content the model's reader refuses.
    model.setCard(LanguageModelError(LanguageModelError::Code::other, "missing property"));
    // The scripted error surfaces when the card is read, so the read looks normal until finish.
    start();
    feed(snapshot(1));
    finish();
    EXPECT_EQ(flashes.back(), (Flash{failure("modelCouldNotRead"), false}));
    EXPECT_TRUE(drafts.empty());
}

TEST(UnavailableLanguageModelTest, ReportsTheDeviceNotEligible)
{
    const Strings strings{AppLanguage::english};
    UnavailableLanguageModel model;
    EXPECT_EQ(model.availability(), Availability::deviceNotEligible);
    // Asking for a stream fails at once, so a caller that skips the availability check still gets
    // an error.
    EXPECT_FALSE(model.stream(ModelCapture::request("x")));
    EXPECT_EQ(ModelCapture::unavailableReason(strings, model.availability()), strings.say("modelUnsupportedComputer"));
}

} // namespace

} // namespace modelCaptureTest
