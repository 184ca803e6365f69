# scdoc opens a paragraph (.P) before and after every heading and block;
# mandoc -T lint counts the empty ones. Drops each .P that starts no text: one
# right after a heading, or followed by a heading, another .P, the end of an
# indented block or the end of the page.
function ends_paragraph(line) { return line ~ /^\.(SH|SS|P|RE)( |$)/ }
{
  if (pending && !ends_paragraph($0)) print ".P"
  pending = 0
  if ($0 == ".P") pending = !after_heading
  else print
  after_heading = $0 ~ /^\.(SH|SS)( |$)/
}
