/*
 * Checks slugify, which reduces a title to a lowercase ASCII stem, and unique_file_stems, which
 * numbers stems that would collide in one folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/promptproject/slug.h"

namespace vx {
namespace {

TEST(Slug, Cases) {
    const struct {
        std::string text;
        // The limit is 60 characters, and the cut can leave a trailing hyphen: 59 letters b plus
        // the hyphen for the space fill it.
        std::string slug;
    } cases[] = {
        {"Gestión de Pedidos", "gestion-de-pedidos"},
        {"ÑANDÚ", "nandu"},
        {"  Hola,  Mundo!  ", "hola-mundo"},
        {"Straße", "stra-e"},
        {"Æon", "on"},
        {"¿?¡!", "sin-nombre"},
        {"Привет", "sin-nombre"},
        {"", "sin-nombre"},
        {std::string(100, 'a'), std::string(60, 'a')},
        {std::string(59, 'b') + " cde", std::string(59, 'b') + "-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(slugify(c.text), c.slug) << c.text;
}

TEST(Slug, StemsInOneFolder) {
    // The third title already slugs to alta-de-cliente-2, taken by then, so it gets its own
    // suffix.
    EXPECT_EQ(unique_file_stems({"Alta de cliente", "Alta de cliente", "Alta de cliente 2"}),
              (std::vector<std::string>{"alta-de-cliente", "alta-de-cliente-2", "alta-de-cliente-2-2"}));
    EXPECT_EQ(unique_file_stems({"", ""}), (std::vector<std::string>{"sin-nombre", "sin-nombre-2"}));
    EXPECT_EQ(unique_file_stems({"Mercado", "mercado", "MERCADO"}),
              (std::vector<std::string>{"mercado", "mercado-2", "mercado-3"}));
}

}  // namespace
}  // namespace vx
