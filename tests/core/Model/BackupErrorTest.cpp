/*
 * Pins the exact wording of backup and portable transfer errors, including the values put into the
 * text, so a change of wording must be made here as well.
 */
#include "core/Model/BackupError.h"
#include "core/Model/PortableError.h"
#include "tests/doubles/TestSupport.h"

namespace backupErrorTest {

using namespace pelk;

TEST(BackupErrorTest, DescriptionsCarryTheirValues)
{
    EXPECT_EQ(BackupError::olderGeneration(2, 3).description(),
              "backup password generation 2 is older than this folder's 3");
    EXPECT_EQ(BackupError::inconsistentSnapshot("a (b)").description(),
              "this snapshot does not agree with itself (a (b)); choose another one");
    EXPECT_EQ(BackupError::notABackupFolder("/x/y").description(), "there are no pelk snapshots in /x/y");
    // Held as a plain Error, it must still be recognised as a cancellation and keep its text.
    Error e = BackupError::cancelled();
    EXPECT_TRUE(isCancellation(e));
    EXPECT_EQ(e.description(), "the backup was cancelled");
    EXPECT_EQ(PortableError::limit("too many records").description(),
              "Portable transfer exceeds the supported limit: too many records. No data has been replaced.");
}

} // namespace backupErrorTest
