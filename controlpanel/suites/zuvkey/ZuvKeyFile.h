#pragma once
// Key-mapping files (.zkm): the mapping model as indented XML text, UTF-8,
// no XML declaration, four spaces per level:
//
//   <ZuvMappingModel mappingName="keys.zkm" >
//       <ZuvMapping enabled="1" name="m" keys="a" sendOnce="1" sendToFocus="1" targetApp="" ...
//               ... hotKey="0" holdKey="0" holdTime="20" triggerDelayTime="20" player="0">
//           <ZuvStateCondition>
//               <enabled value="1" />
//               <action value="0" />
//               <threshold type="bool" value="true" />
//               <actionRule value="0" />
//           </ZuvStateCondition>
//       </ZuvMapping>
//   </ZuvMappingModel>
//
// The files travel between users, so the reader takes outside input: it
// refuses a file over MAX_ZKM_FILE_SIZE before reading it and a document type
// declaration before building the document (its entities would be expanded),
// takes at most MAX_FILE_MAPPINGS mappings and MAX_FILE_CONDITIONS conditions
// per mapping, and skips what it cannot use, mapping by mapping and condition
// by condition. A file that is not valid UTF-8 is read as Latin-1. Every
// message goes to the debug output; the user sees none. GUI thread only.

#include "controlpanel/suites/zuvkey/ZuvMappingModel.h"

#include <QByteArray>
#include <QDomNode>
#include <QString>

namespace Zuvion::ZuvKey {

inline constexpr qint64 MAX_ZKM_FILE_SIZE = 1024 * 1024;
inline constexpr int MAX_FILE_MAPPINGS = 1000;
inline constexpr int MAX_FILE_CONDITIONS = 32;

// Replaces the file atomically with the model's text; false for a null model
// or when the file cannot be written (the old file then stays as it was).
bool saveZuvKeyFile(const QString& path, ZuvMappingModel* model);
// Adds the file's mappings to the model (callers that replace the model clear
// it first). False for a null model, a file that cannot be read or is too
// large, and whatever the text's parse refuses.
bool loadZuvKeyFile(const QString& path, ZuvMappingModel* model);

// The file text with the model at indentLevel, ending in a line feed; empty
// for a null model.
QString writeZuvKeyText(const ZuvMappingModel* model, int indentLevel);
// One condition block of six lines (no final line feed); empty for a null
// condition.
QString writeZuvStateCondition(const ZuvStateCondition* condition, int indentLevel);

// A file's bytes through the reader: UTF-8, or Latin-1 when they are not
// valid UTF-8, then parseZuvKeyText.
bool parseZuvKeyBytes(const QByteArray& bytes, ZuvMappingModel* model);

// Names the model after the root's "mappingName" and appends the mappings of
// the text. False for a null model, malformed XML, a document type
// declaration or another root element: then nothing changes.
bool parseZuvKeyText(const QString& text, ZuvMappingModel* model);
// Reads a <ZuvStateCondition> element of exactly four child elements into
// `condition`; false (the condition half-read) for anything else.
bool parseZuvStateCondition(const QDomNode& node, ZuvStateCondition* condition);

} // namespace Zuvion::ZuvKey
