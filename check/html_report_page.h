// The status page's own style sheet and script, as the page embeds them.
#pragma once

// The style sheet of the page.
extern const char kReportStyle[];

// The script that sorts and filters the findings table and makes the
// matrix's counts choose the filters. It reads the page's own elements and
// writes only text (textContent) and attributes, never markup.
extern const char kReportScript[];
