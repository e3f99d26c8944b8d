// Markup of a plain data table, and the empty-state block every table builder shows.
// Defines: TableHelper, emptyStateMarkup.
// Uses:    Utils (utils.js), toolkitText (toolkitText.js).

'use strict';

// The empty-state block of the table builders. Icon, text and action are markup.
function emptyStateMarkup(icon, text, action = '') {
    return `<div class="empty-state"><div class="empty-state-icon">${icon}</div>` +
        `<div class="empty-state-text">${text}</div>${action}</div>`;
}

const TableHelper = {
    // Labels and format results are markup; plain cell values are escaped.
    create(columns, data, options = {}) {
        if (!data || data.length === 0) {
            return emptyStateMarkup(options.emptyIcon || '📭',
                options.emptyText || toolkitText('common.noData', 'No data available'));
        }
        const head = columns.map((column) => {
            const style = column.width ? ` style="width: ${Utils.escapeHtml(column.width)}"` : '';
            return `<th${style}>${column.label}</th>`;
        }).join('');
        const body = data.map((row, index) => {
            const cells = columns.map((column) => {
                const value = row[column.key];
                let content;
                if (typeof column.format === 'function') content = column.format(value, row, index);
                else content = Utils.escapeHtml(value);
                return `<td class="${Utils.escapeHtml(column.class || '')}">${content}</td>`;
            }).join('');
            return `<tr>${cells}</tr>`;
        }).join('');
        return `<div class="table-container"><table class="data-table"><thead><tr>${head}</tr></thead>` +
            `<tbody>${body}</tbody></table></div>`;
    },
};
