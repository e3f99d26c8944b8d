#pragma once
// The rounding of every amount and quantity the program writes. A value is rounded as its
// shortest decimal form reads, an exact half toward +infinity (-0.125 gives -0.12): 1.005 (held
// as 1.00499999999999989...) and 10.05 x 10 % (1.0050000000000001) both give 1.01, as on paper,
// and 2.675 gives 2.68 where rounding the binary product would give 2.67. Working from the decimal
// digits rather than from value x 100 keeps the result the same on every processor and for every
// size of amount. The till's pages round by the same rule (Calculations.safeRound).

namespace tillora {

// `value` at `places` decimals (0..6); a value that is not finite is answered as it is, and a
// result of zero is +0 (never "-0" in an answer).
double round_to_places(double value, int places);

// Money: 2 places.
double round_to_cents(double value);

// Quantities of stock, sales and production: 3 places.
double round_quantity(double value);

}  // namespace tillora
