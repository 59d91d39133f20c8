/*
 * Supplies a registry that ignores what is reported to it, yet still owns a real queue, so intakes
 * have somewhere to run.
 */
#include "app/Model/AttachmentActivityRegistry.h"

namespace pelk {

namespace {

class NoActivities final : public AttachmentActivityRegistry {
public:
    void purge() override { }
    void releasePrepared() override { }
    void cancelAttachment(const Uuid&) override { }
    void beginIntake(Activity) override { }
    void intakeProgress(const Uuid&, const std::shared_ptr<AttachmentWork>&, std::int64_t) override { }
    void endIntake(const Uuid&) override { }
    SerialQueue& intakeQueue() override { return m_intakeQueue; }

private:
    // Lives as long as the registry, so users of the reference must not outlast it.
    SerialQueue m_intakeQueue{"pelk.attachment-intake"};
};

} // namespace

std::unique_ptr<AttachmentActivityRegistry> AttachmentActivityRegistry::none()
{
    return std::make_unique<NoActivities>();
}

} // namespace pelk
