/*
 * Builds and finds the text that carries plug-in state in a session; compression happens
 * elsewhere, so packed text passes through unchanged.
 */
#include "qt_lv2_state.h"

namespace {
// Shared by writer and search, so both agree on the exact spelling, quotes included.
constexpr char kKey[] = "key=\"urn:qtractor:state#key\"";
}  // namespace

std::string QtractorLv2StateText(const std::string& pluginUri, const std::string& key, const Bytes& chunk) {
    std::string text = "<urn:qtractor:state>\n\ta pset:Preset ;\n";
    text += "\tlv2:appliesTo <" + pluginUri + "> ;\n";
    text += "\tstate:state [\n\t\t<" + key + "> \"" + EncodeBase64(chunk) + "\"^^xsd:base64Binary\n\t] .\n";
    return text;
}

std::string QtractorLv2StateConfig(const std::string& packed) {
    return std::string("<config type=\"urn:qtractor:state#type\" ") + kKey + ">" + packed + "</config>";
}

std::optional<std::string> QtractorLv2StatePacked(const std::string& session) {
    const size_t key = session.find(kKey);
    if (key == std::string::npos) return std::nullopt;
    // Both searches start at the key, so attributes after it are skipped up to the '>' that ends
    // the opening tag.
    const size_t begin = session.find('>', key), end = session.find("</config>", key);
    if (begin == std::string::npos || end == std::string::npos || end < begin) return std::nullopt;
    return session.substr(begin + 1, end - begin - 1);
}
