#pragma once

namespace SystemCapabilities {
// Weight compression needs macOS 14 or later; other systems always offer it.
bool supportsCompression();
} // namespace SystemCapabilities
