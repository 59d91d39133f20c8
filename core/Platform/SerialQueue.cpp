#include "core/Platform/SerialQueue.h"

namespace pelk {

SerialQueue::SerialQueue(std::string label) : m_label(label), m_pool(1, std::move(label)) { }

void SerialQueue::async(std::function<void()> job) { m_pool.post(std::move(job)); }

bool SerialQueue::isCurrent() const { return m_pool.isCurrent(); }

} // namespace pelk
