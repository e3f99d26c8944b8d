#pragma once
// The paper of a printed document. WebKitGTK ignores the CSS `@page` size when printing, so a
// document that asks for a roll ("@page { size: 80mm auto }", as the receipts do) gets an
// explicit page of that width, as tall as its content and without margins; every other document
// keeps the printer's default paper.

#include <optional>
#include <string_view>

namespace tillora {

// The width of the first `@page` rule whose size is a width in millimetres followed by "auto" or
// nothing (between 20 and 400 mm); nothing otherwise.
std::optional<double> roll_paper_width_mm(std::string_view html);

// The page height for content this tall on screen (CSS pixels, 96 to the inch). The printed
// content runs about 12 % taller than on screen; without a height, an A4 length.
double roll_paper_height_mm(double content_px);

}  // namespace tillora
