#pragma once

#include <optional>

namespace SystemCapabilities {
// Weight compression needs macOS 14 or later; other systems always offer it.
bool supportsCompression();
// std::nullopt restores the real answer.
void overrideCompressionSupportForTesting(std::optional<bool> supported);
} // namespace SystemCapabilities
