// Reading the providers' completion replies and error bodies.
#pragma once

#include <QString>
#include <optional>

#include "common/wire_enum.h"  // Json
#include "l10n/localized_text.h"
#include "services/ai/ai_usage.h"

namespace vx::app {

// The reply text of a chat-completions reply: the first choice's message
// content, exactly as received; none for any other shape.
std::optional<QString> openAiReplyText(const Json& reply);

// The text blocks of a messages reply joined by line feeds; none when that
// is empty (a reply of thinking blocks only, for instance).
std::optional<QString> anthropicReplyText(const Json& reply);

// The token counts of `usage`; none without a usage object or when prompt
// and completion are both 0. Model, time and cost are left to the caller.
std::optional<AiUsage> parseOpenAiUsage(const Json& reply);
std::optional<AiUsage> parseAnthropicUsage(const Json& reply);

// ": " and the provider's error message from an error body (its
// `error.message`, else a non-empty `message`), else empty.
QString errorDetail(const Json& reply);
QString errorDetail(const QByteArray& body);

// errorDetail as the user sees it: the message cut to its first 300
// characters and "…"; `secret` never appears in it.
QString shownErrorDetail(const Json& reply, const QString& secret);

// The user's text for a status other than 200, in both languages, with the
// provider's detail (its own words in either) cut to its first 300
// characters and "…"; `secret` never appears in it.
LocalizedText statusMessage(int status, const QByteArray& body, const QString& secret = QString());

// Whether the code point is one of Unicode's default-ignorable ones
// (Default_Ignorable_Code_Point: zero-width spaces and joiners, soft hyphens,
// variation selectors, the combining grapheme joiner, tags, Hangul fillers…),
// which a reader does not see.
bool isDefaultIgnorable(char32_t ch);

// Whether a reader sees nothing in the text: it holds only spaces and
// default-ignorable code points.
bool showsNothing(const QString& text);

// `text` with every copy of any run of 8 of the secret's letters and digits
// shown as "•••": letter case, full-width and other compatibility forms,
// "%XY" escapes, default-ignorable code points and any other character that
// is neither a letter nor a digit (spaces, punctuation, symbols, marks)
// between them do not hide a copy; only the stretch of the copy is replaced,
// the rest of the text is kept as it was. A secret shorter than that is
// hidden only where it stands as it is.
QString redactSecret(const QString& text, const QString& secret);

}  // namespace vx::app
