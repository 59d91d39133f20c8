// The login password through PAM, run under pam_wrapper with pam_matrix and
// a user file of our own, in the probe program (the wrapper is preloaded
// into it): our authenticator over the PAM check, with a scripted dialog.
#include "app/Platform/Linux/PamPasswordCheck.h"

#include "tests/doubles/TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace pamPasswordCheckTest {

using namespace pelk;
using namespace pelk::test;

namespace {

const std::string wrapper = PELK_PAM_WRAPPER;
const std::string modules = PELK_PAM_MODULES;

struct Outcome {
    std::string availability;
    int result = 99;
    std::string raw;
};

class PamPasswordCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (wrapper.empty() || !std::filesystem::exists(wrapper) || !std::filesystem::exists(matrix()))
            GTEST_SKIP() << "pam_wrapper is not installed";
        std::filesystem::create_directory(m_services);
        // The user may use either service.
        writeFile(m_passdb, m_user + ":right horse:pelk\n" + m_user + ":right horse:common-auth\n");
    }

    std::string matrix() const { return modules + "/pam_matrix.so"; }

    // A service file whose auth stack is pam_matrix over `passdb`.
    void addService(const std::string& name, const std::filesystem::path& passdb)
    {
        writeFile(m_services / name, "auth required " + matrix() + " passdb=" + passdb.string() + "\n");
    }

    Outcome probe(const std::string& mode, const std::string& password)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), QString::fromStdString(wrapper));
        environment.insert(QStringLiteral("PAM_WRAPPER"), QStringLiteral("1"));
        environment.insert(QStringLiteral("PAM_WRAPPER_SERVICE_DIR"), QString::fromStdString(m_services.string()));
#ifdef PELK_SANITIZED
        // The wrapper is preloaded ahead of the sanitizer runtime, and its
        // deep binding does not go with that runtime. pam_wrapper 1.1.4 reads
        // the switch under uid_wrapper's name; later versions under its own.
        QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
        if (!asan.isEmpty())
            asan += u':';
        environment.insert(QStringLiteral("ASAN_OPTIONS"), asan + QStringLiteral("verify_asan_link_order=0"));
        environment.insert(QStringLiteral("PAM_WRAPPER_DISABLE_DEEPBIND"), QStringLiteral("1"));
        environment.insert(QStringLiteral("UID_WRAPPER_DISABLE_DEEPBIND"), QStringLiteral("1"));
#endif
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(PELK_PAM_PROBE), {QString::fromStdString(m_services.string()),
                                                       QString::fromStdString(m_user), QString::fromStdString(mode)});
        process.write(QByteArray::fromStdString(password + "\n"));
        process.closeWriteChannel();
        Outcome outcome;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
        }
        outcome.raw = (process.readAllStandardOutput() + process.readAllStandardError()).toStdString();
        const QStringList lines = QString::fromStdString(outcome.raw).split(u'\n');
        for (const QString& line : lines) {
            const QStringList words = line.split(u' ');
            if (words.size() >= 2 && words[0] == u"availability")
                outcome.availability = words[1].toStdString();
            if (words.size() >= 2 && words[0] == u"result")
                outcome.result = words[1].toInt();
        }
        return outcome;
    }

    TempDir m_folder;
    std::filesystem::path m_services = m_folder / "pam.d";
    std::filesystem::path m_passdb = m_folder / "passdb";
    std::filesystem::path m_nobody = m_folder / "passdb-nobody";
    std::string m_user = PamPasswordCheck::currentUser();
};

} // namespace

TEST_F(PamPasswordCheckTest, TheUsersOwnPasswordPassesAndAnythingElseIsAWrongPassword)
{
    addService("pelk", m_passdb);
    const struct {
        const char* mode;
        const char* password;
        int result;
    } cases[] = {
        {"answer", "right horse", 0},
        {"answer", "wrong horse", -1},
        {"answer", "", -1},
        {"cancel", "right horse", -2},
        // Withdrawn while PAM checks: the check's late answer is dropped.
        {"withdraw", "right horse", -9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " \"" + c.password + "\"");
        const Outcome outcome = probe(c.mode, c.password);
        EXPECT_EQ(outcome.availability, "available") << outcome.raw;
        EXPECT_EQ(outcome.result, c.result) << outcome.raw;
    }
}

TEST_F(PamPasswordCheckTest, TheServiceIsPelksOwnElseTheSharedOne)
{
    // A "common-auth" that knows nobody: only "pelk" lets the user in.
    writeFile(m_nobody, "stranger:right horse:common-auth\n");
    addService("common-auth", m_nobody);
    addService("pelk", m_passdb);
    EXPECT_EQ(PamPasswordCheck(m_services).service(), "pelk");
    EXPECT_EQ(probe("answer", "right horse").result, 0);

    std::filesystem::remove(m_services / "pelk");
    addService("common-auth", m_passdb);
    EXPECT_EQ(PamPasswordCheck(m_services).service(), "common-auth");
    const Outcome outcome = probe("answer", "right horse");
    EXPECT_EQ(outcome.result, 0) << outcome.raw;
}

TEST_F(PamPasswordCheckTest, WithoutAServiceThereIsNoPasswordToAskFor)
{
    EXPECT_EQ(PamPasswordCheck(m_services).service(), std::nullopt);
    const Outcome outcome = probe("answer", "right horse");
    EXPECT_EQ(outcome.availability, "noPassword") << outcome.raw;
    EXPECT_EQ(outcome.result, -5) << outcome.raw;
}

} // namespace pamPasswordCheckTest
