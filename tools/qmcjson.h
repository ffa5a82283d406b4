// The JSON form of a container file used by the qmc tool:
//   {"encoding":"gb18030","items":[{"description":"…","ident":0,
//     "compressed":true,"lines":["…"]}]}
// With the encoding "gb18030" descriptions and lines are the decoded text; with
// "hex" they are the lowercase hex of the stored bytes (lossless for any bytes).
#pragma once

#include "storage/container.h"

#include <nlohmann/json.hpp>
#include <string>

namespace qmc {

using Json = nlohmann::ordered_json;

enum class TextForm { Gb18030, Hex };

/// The JSON form of `container`.
Json ContainerToJson(const storage::Container& container, TextForm form);

/// The container described by `json`; std::runtime_error with a message that
/// names the offending item and field when the JSON does not have this shape.
storage::Container ContainerFromJson(const Json& json);

/// True when every description and line decodes to text that encodes back to
/// the same bytes, so that the "gb18030" form reproduces the container exactly.
bool RoundTripsAsText(const storage::Container& container);

/// The container stored in `file`: a container file, or an e-book whose offset
/// field points at one. `name` names the file in messages.
storage::Container LoadContainerOrBook(std::span<const std::uint8_t> file, const std::string& name);

} // namespace qmc
