-- Neovim's own client against quorvin-render --lsp: the template read in code page 437, the
-- findings it publishes, the hover on "@NAME(20)" of the caller section, and the end of the
-- session. Every result is written, one per line, to the file the test reads.
local server, template, result = os.getenv('QUORVIN_RENDER'), os.getenv('QUORVIN_TEMPLATE'), os.getenv('QUORVIN_RESULT')
local out = {}
local function note(text) table.insert(out, (text:gsub('\n', ' '))) end
local function finish()
  local file = io.open(result, 'w')
  file:write(table.concat(out, '\n') .. '\n')
  file:close()
  vim.cmd('qall!')
end

vim.cmd('edit ++enc=cp437 ' .. vim.fn.fnameescape(template))
local buffer = vim.api.nvim_get_current_buf()
local exit_code
local config = {
  name = 'quorvin',
  cmd = { server, '--lsp', '--at', '2024-03-21 09:05' },
  root_dir = vim.fn.fnamemodify(template, ':h'),
  on_exit = function(code) exit_code = code end,
}
local client
if vim.lsp.start then
  client = vim.lsp.start(config)
else
  client = vim.lsp.start_client(config)
  vim.lsp.buf_attach_client(buffer, client)
end

vim.wait(10000, function() return #vim.diagnostic.get(buffer) > 0 end, 20)
for _, found in ipairs(vim.diagnostic.get(buffer)) do
  local code = found.code or (found.user_data and found.user_data.lsp and found.user_data.lsp.code) or '?'
  note(string.format('diagnostic %d:%d %s %s', found.lnum + 1, found.col + 1, code, found.message))
end

local lines = vim.api.nvim_buf_get_lines(buffer, 0, -1, true)
local in_callers = false
for number, line in ipairs(lines) do
  in_callers = (in_callers or line == '[USER]') and line ~= '[HEADER_END]'
  local column = line:find('@NAME(20)', 1, true)
  if in_callers and column then
    -- The cursor on the "A" of the macro, in the client's own position encoding.
    vim.api.nvim_win_set_cursor(0, { number, column + 1 })
    local params = vim.lsp.util.make_position_params()
    local answers = vim.lsp.buf_request_sync(buffer, 'textDocument/hover', params, 10000) or {}
    for _, answer in pairs(answers) do
      if answer.result then note('hover ' .. answer.result.contents.value) end
    end
    break
  end
end

vim.lsp.stop_client(client)
vim.wait(10000, function() return exit_code ~= nil end, 20)
note('exit ' .. tostring(exit_code))
finish()
