/*
 * Hashes a focus in step with its equality: the kind seeds the hash, and an id is mixed in only
 * where the kind carries one.
 */
#include "app/HUD/State/EditFocus.h"

#include "core/Model/Hashing.h"

std::size_t std::hash<pelk::EditFocus>::operator()(const pelk::EditFocus& focus) const noexcept
{
    std::size_t seed = static_cast<std::size_t>(focus.kind());
    if (focus.kind() != pelk::EditFocus::Kind::title && focus.kind() != pelk::EditFocus::Kind::keywords)
        pelk::hashCombine(seed, std::hash<pelk::Uuid>{}(focus.id()));
    return seed;
}
