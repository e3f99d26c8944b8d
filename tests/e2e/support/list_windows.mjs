// Page-test support for the tables that draw a window of a long list.
//
//   scrollToRow(page, tableId, index, id) -> Promise
//     Scrolls the page content so that row INDEX of the mounted table TABLEID is in view and
//     waits until the row of product ID is drawn.
//   centreControl(page, selector) -> Promise<number>
//     Scrolls the control into the middle of the view and answers the page content's scroll
//     position then.

export async function scrollToRow(page, tableId, index, id) {
  await page.evaluate(([table, row]) => {
    const mounted = [...SortableTable.mounted].find((candidate) => candidate.tableId === table);
    const content = document.getElementById('pageContent');
    content.scrollTop += mounted.tbody.getBoundingClientRect().top + row * mounted.rowHeight - content.getBoundingClientRect().top;
  }, [tableId, index]);
  await page.waitForSelector(`#${tableId} tr[data-item-id="${id}"]`);
}

export function centreControl(page, selector) {
  return page.$eval(selector, (element) => {
    element.scrollIntoView({ block: 'center' });
    return document.getElementById('pageContent').scrollTop;
  });
}
