/*
 * Reads server addresses from a JSON config and writes the accepted ones into a settings object.
 * LoadConfigFile reads a bounded amount of text and passes it to ApplyConfig, which checks values
 * with IsValidBaseUrl and normalises their trailing slashes. Problems are logged and returned
 * rather than thrown, so a bad entry leaves its field as it was and the remaining keys still
 * apply.
 */
#include "online/OnlineSettings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Log.h"

namespace tb {

OnlineSettings& OnlineSettings::Current() {
  static OnlineSettings settings;
  return settings;
}

bool OnlineSettings::IsValidBaseUrl(std::string_view url) {
  if (url.size() > 2048) return false;
  const bool scheme = url.starts_with("http://") || url.starts_with("https://");
  if (!scheme) return false;
  const auto host = url.substr(url.find("//") + 2);
  if (host.empty() || host.front() == '/') return false;
  for (char c : url) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
    // refused as control characters.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;
  }
  return url.find_first_of("?#") == std::string_view::npos;
}

std::vector<std::string> OnlineSettings::ApplyConfig(std::string_view jsonText,
                                                     OnlineSettings& into) {
  std::vector<std::string> problems;
  auto report = [&problems](std::string line) {
    engine::Log::Warning("Config: " + line);
    problems.push_back(std::move(line));
  };
  // With exceptions switched off, malformed text comes back as a discarded value instead of
  // throwing.
  const auto json = nlohmann::json::parse(jsonText, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    report("the file is not a JSON object; using the default server addresses");
    return problems;
  }
  struct Key {
    const char* name;
    std::string OnlineSettings::*field;
  };
  static constexpr Key kKeys[] = {
      {"saveGameUrl", &OnlineSettings::saveGameUrl},
      {"inviteUrl", &OnlineSettings::inviteUrl},
      {"graphUrl", &OnlineSettings::graphUrl},
      {"storeUrl", &OnlineSettings::storeUrl},
      {"bundleUrl", &OnlineSettings::bundleUrl},
      {"webUrl", &OnlineSettings::webUrl},
      {"merchandiseUrl", &OnlineSettings::merchandiseUrl},
  };
  for (const auto& [key, value] : json.items()) {
    const Key* known = nullptr;
    for (const Key& k : kKeys) {
      if (key == k.name) known = &k;
    }
    if (!known) {
      report("unknown key \"" + key + "\" ignored");
      continue;
    }
    if (!value.is_string() || !IsValidBaseUrl(value.get<std::string>())) {
      report("\"" + key + "\" must be an http or https address; ignored");
      continue;
    }
    std::string url = value.get<std::string>();
    // The invite base gets a final slash and the other bases lose theirs: a value ending in
    // "/shop//" is stored ending in "/shop". The stripping loop cannot run past the host, because
    // IsValidBaseUrl refused a host that is empty or starts with a slash.
    if (known->field == &OnlineSettings::inviteUrl) {
      if (!url.ends_with('/')) url.push_back('/');
    } else {
      while (url.ends_with('/')) url.pop_back();
    }
    into.*(known->field) = std::move(url);
  }
  return problems;
}

std::vector<std::string> OnlineSettings::LoadConfigFile(const std::filesystem::path& file,
                                                        OnlineSettings& into) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    const std::string line =
        "cannot read " + file.string() + "; using the default server addresses";
    engine::Log::Warning("Config: " + line);
    return {line};
  }
  // A few addresses; anything much larger is not this file (it may be endless, as /dev/zero).
  constexpr std::streamsize kMaxBytes = 1 << 20;
  std::string text(static_cast<size_t>(kMaxBytes) + 1, '\0');
  in.read(text.data(), kMaxBytes + 1);
  // A file shorter than the buffer sets the eof and fail bits but not bad, so only bad counts as a
  // read error. The one byte requested beyond the limit tells a file of exactly 1 MiB, which is
  // accepted, from a larger one.
  if (in.bad() || in.gcount() > kMaxBytes) {
    const std::string line = file.string() +
                             (in.bad() ? " cannot be read" : " is larger than 1 MiB") +
                             "; using the default server addresses";
    engine::Log::Warning("Config: " + line);
    return {line};
  }
  text.resize(static_cast<size_t>(in.gcount()));
  return ApplyConfig(text, into);
}

}  // namespace tb
