#pragma once
// The one model that both report files draw: each section's rows as the typed records of
// db/records/report_records.h, handed out one at a time in the files' order (items, customers,
// production, sales, orders, returns, cash in, cash out), and the section totals added up in
// that same pass. The workbook and the PDF read every figure from here, so they agree by
// construction; and as no section is ever held whole, a report of any length draws in bounded
// memory when its source streams.
//
// A source gives the rows with every number finite (a value that is not counts 0) and a text
// that was missing or of another type as no text, so the writers only choose their fallbacks.
// One model belongs to one thread; each section may be walked once.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "db/records/report_records.h"
#include "services/reports/book_figures.h"

namespace tillora {

template <class Row>
using ReportRowSink = std::function<void(const Row&)>;

enum class CashSide { in, out };

// The number of rows of each section, as a source counts them before any is read.
struct ReportCounts {
    std::size_t items = 0;
    std::size_t customers = 0;
    std::size_t production = 0;
    std::size_t sales = 0;
    std::size_t orders = 0;
    std::size_t returns = 0;
    std::size_t cash_in = 0;
    std::size_t cash_out = 0;

    bool operator==(const ReportCounts&) const = default;
};

// Where the rows come from: the report data of a LAN server or of the commands' answer, or the
// statements themselves (services/reports/report_stream.h).
class ReportSource {
  public:
    virtual ~ReportSource() = default;
    virtual std::string business_name() = 0;
    virtual std::string currency() = 0;
    // The period's money figures, as the book defines them for every screen.
    virtual BookFigures figures() = 0;
    virtual void items(const ReportRowSink<db::ReportItemRow>& sink) = 0;
    virtual void customers(const ReportRowSink<db::ReportCustomerRow>& sink) = 0;
    virtual void production(const ReportRowSink<db::ReportProductionRow>& sink) = 0;
    virtual void sales(const ReportRowSink<db::ReportSaleRow>& sink) = 0;
    virtual void orders(const ReportRowSink<db::ReportOrderRow>& sink) = 0;
    virtual void returns(const ReportRowSink<db::ReportReturnRow>& sink) = 0;
    // The entries whose type is exactly "IN" or "OUT", in list order.
    virtual void cash(CashSide side, const ReportRowSink<db::ReportCashRow>& sink) = 0;
    // Every cash entry, of whatever type.
    virtual std::size_t cash_entries() = 0;
    virtual ReportCounts counts() = 0;
};

struct CountedSum {
    std::size_t count = 0;
    double amount = 0;
};

// A sale counts as cash, online or credit money by its method written exactly so in lower case;
// one without a method counts as cash money but not as a cash transaction.
struct SalesTotals {
    std::size_t count = 0;
    double quantity = 0;
    double amount = 0;
    CountedSum cash;
    CountedSum online;
    CountedSum credit;
};

struct ProductionTotals {
    std::size_t count = 0;
    double quantity = 0;
    double cost = 0;
};

struct OrderTotals {
    std::size_t count = 0;
    double subtotal = 0;
    double discount = 0;
    double tax = 0;
    double total = 0;
};

struct ReturnTotals {
    std::size_t count = 0;
    double subtotal = 0;
    double tax = 0;
    double refunded = 0;
};

// Each figure is added in row order, as the sections list their rows.
struct ReportTotals {
    std::size_t items = 0;
    std::size_t customers = 0;
    ProductionTotals production;
    SalesTotals sales;
    OrderTotals orders;
    ReturnTotals returns;
    CountedSum cash_in;
    CountedSum cash_out;
    // The part of cash_in and cash_out that is online money, the rest being the drawer's.
    double online_in = 0;
    double online_out = 0;
    std::size_t cash_entries = 0;

    double net_cash() const { return cash_in.amount - cash_out.amount; }
    double online_net() const { return online_in - online_out; }
    double drawer_net() const { return net_cash() - online_net(); }
};

class ReportModel {
  public:
    explicit ReportModel(ReportSource& source);

    const std::string& business_name() const { return m_business_name; }
    const std::string& currency() const { return m_currency; }
    // Net sales, tax collected, cost of goods and gross profit: the book's, not the sections'
    // sums, so a report shows what the dashboard and the sales history show.
    const BookFigures& figures() const { return m_figures; }
    // The totals of the sections walked so far.
    const ReportTotals& totals() const { return m_totals; }

    void items(const ReportRowSink<db::ReportItemRow>& draw);
    void customers(const ReportRowSink<db::ReportCustomerRow>& draw);
    void production(const ReportRowSink<db::ReportProductionRow>& draw);
    void sales(const ReportRowSink<db::ReportSaleRow>& draw);
    void orders(const ReportRowSink<db::ReportOrderRow>& draw);
    void returns(const ReportRowSink<db::ReportReturnRow>& draw);
    void cash(CashSide side, const ReportRowSink<db::ReportCashRow>& draw);

  private:
    ReportSource& m_source;
    std::string m_business_name;
    std::string m_currency;
    BookFigures m_figures;
    ReportTotals m_totals;
};

// The text, or the fallback for no text.
std::string text_or(const db::OptText& text, std::string_view fallback = "");
// The same, upper-cased by the full Unicode mapping ("ß" becomes "SS").
std::string upper_text_or(const db::OptText& text, std::string_view fallback);
// "#42".
std::string report_id_text(std::int64_t id);
// "HH:MM" of an ISO timestamp ("2024-05-17T09:30:00"), which a page writes in local time and is
// shown as written, or of a database one ("2024-05-17 04:30:00"), stamped in UTC and shown in
// local time ("09:30" at UTC+5); empty for anything else.
std::string report_time_text(const db::OptText& timestamp);

}  // namespace tillora
