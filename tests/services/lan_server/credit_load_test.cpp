// Client tills paying the same credit orders at once: no order is paid below zero, what each
// customer still owes is what was sold on credit less what was answered as paid, at the cent, and
// the cash book holds exactly the payments.

#include <fmt/format.h>

#include <cmath>
#include <future>

#include "services/lan_server/route_fixture.h"

namespace tillora::testing {
namespace {

using CreditLoad = LanRouteTest;

TEST_F(CreditLoad, FourClientsPayingTheSameOrdersNeverOverpay) {
    constexpr int k_clients = 4;
    constexpr int k_payments = 30;
    constexpr int k_customers = 20;
    // Each turn adds one customer and one order, so order n belongs to customer n; the balance
    // check below relies on that.
    for (int customer = 1; customer <= k_customers; ++customer) {
        sql(fmt::format("INSERT INTO customers (name, phone) VALUES ('c{0}', '{0}')", customer));
        sql(
            fmt::format("INSERT INTO orders (date, customer_id, payment_method, total_amount, "
                        "subtotal, status) VALUES ('2026-01-31', {}, 'credit', 2, 2, 'completed')",
                        customer));
    }
    std::vector<std::future<std::vector<double>>> clients;
    for (int client = 0; client < k_clients; ++client) {
        clients.push_back(std::async(std::launch::async, [&, client] {
            PairedClient http = paired_client();
            // Each thread has its own client and tally, so no sums are shared until get returns
            // them. Index 0 stays unused.
            std::vector<double> paid(k_customers + 1, 0.0);
            for (int i = 0; i < k_payments; ++i) {
                // Clients start one order apart on the same ring, so they meet on the same orders.
                // Each order is tried 4 to 8 times, and an order of 2 is settled by five payments
                // of 0.4, so orders 4 to 10, tried 8 times each, cannot have every attempt paid.
                const int order = (i + client) % k_customers + 1;
                auto answer = http.post(fmt::format("/api/credit/orders/{}/pay-partial", order),
                                        R"({"amount":0.4})");
                if (PairedClient::ok(answer))
                    paid[order] += json::parse(answer->body)["amount_paid"].get<double>();
            }
            return paid;
        }));
    }
    std::vector<double> paid(k_customers + 1, 0.0);
    for (auto& client : clients) {
        const std::vector<double> answered = client.get();
        for (int order = 1; order <= k_customers; ++order) paid[order] += answered[order];
    }
    double all_paid = 0.0;
    for (int order = 1; order <= k_customers; ++order) {
        const json balance = ok("GET", fmt::format("/api/customers/{}/credit-balance", order));
        // Sums of 0.4 are inexact in binary, so both sides are compared as whole cents.
        EXPECT_EQ(std::lround((2.0 - paid[order]) * 100),
                  std::lround(balance["total_credit"].get<double>() * 100))
            << order;
        all_paid += paid[order];
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM orders WHERE total_amount < 0"), "i:0");
    // If every payable attempt succeeds, 13 orders pay 2 and 7 pay 1.6, which makes 37.2 in both
    // the tally and the cash book.
    EXPECT_EQ(
        value("SELECT ROUND(SUM(amount), 2) FROM cash_flow WHERE category = 'Credit Payment'"),
        fmt::format("r:{}", std::round(all_paid * 100) / 100));
}

}  // namespace
}  // namespace tillora::testing
