#pragma once
// Address books' vCards (versions 2.1, 3.0 and 4.0): a birthday becomes a yearly event. libical reads
// no vCard, so this is a reader of its own, of just what that takes: unfolded lines, parameters, FN, N
// and BDAY.
#include <string_view>

#include "exchange/item.h"

// One conversion for every card with a BDAY, in file order; a card without one is no event.
ItemsRead read_vcards(std::string_view text);

// Whether a text is a vCard, by its first line.
bool looks_like_vcard(std::string_view text);
