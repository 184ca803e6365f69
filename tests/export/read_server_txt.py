"""Reads a server's map metadata file as a server would: as Python source, each
assignment's right-hand side taken with ast.literal_eval. Prints the values as
JSON (non-ASCII kept as \\u escapes), or fails with the parser's error."""
import ast
import json
import sys

with open(sys.argv[1], "rb") as f:
    source = f.read().decode("utf-8")
values = {}
for node in ast.parse(source).body:
    if not isinstance(node, ast.Assign) or len(node.targets) != 1 or not isinstance(node.targets[0], ast.Name):
        sys.exit("not a plain assignment: " + ast.dump(node))
    values[node.targets[0].id] = ast.literal_eval(node.value)
print(json.dumps(values, sort_keys=True))
